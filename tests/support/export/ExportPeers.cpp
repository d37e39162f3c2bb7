/*
 * Checks exported files with programs from outside. runPeer starts a program, feeds it input and
 * blocks until it ends; the search for a suitable Python and the workbook reading are both built
 * on it. readWithOpenpyxl saves the workbook to a file, has a short Python script print its
 * content as JSON, and parses that back.
 */
#include "support/export/ExportPeers.h"

#include "model/JSONValue.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace lumetra::test {

// Also gives nullopt when the program runs past 60 seconds, so a caller cannot tell that from a
// failed start.
std::optional<PeerRun> runPeer(const QString &program, const QStringList &arguments,
                               const QByteArray &input)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    process.write(input);
    // Sends end of file; a program that reads its input to the end would otherwise wait until the
    // timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    PeerRun run;
    // The exit code means nothing after a crash, so -1 stands for one.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

QString pythonWithOpenpyxl()
{
    // Searched once per test process; a failed search is remembered too.
    static const QString found = [] {
        // The distribution's interpreter first: a version manager's shim may lack the package.
        for (const QString &candidate : {u"/usr/bin/python3"_s, u"python3"_s}) {
            const auto run = runPeer(candidate, {u"-c"_s, u"import openpyxl"_s});
            if (run && run->exitCode == 0)
                return candidate;
        }
        return QString();
    }();
    return found;
}

// Overwrites a file of the same name, and returns an empty path when the file cannot be opened.
QString writeTemporary(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(homeFolder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(bytes);
    return path;
}

std::optional<WorkbookRead> readWithOpenpyxl(const QByteArray &xlsx, QString *skip)
{
    const QString python = pythonWithOpenpyxl();
    if (python.isEmpty()) {
        *skip = u"python3 with openpyxl is not installed"_s;
        return std::nullopt;
    }
    // Numbers the files read-1.xlsx, read-2.xlsx and so on, so reads in one process do not
    // overwrite one another.
    static int serial = 0;
    const QString path = writeTemporary(u"read-%1.xlsx"_s.arg(++serial), xlsx);
    // Values arrive as text, so a numeric cell 15 becomes "15". json.dumps escapes non-ASCII
    // characters, which keeps the output independent of the console encoding.
    const QString script = uR"(import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = [["" if c.value is None else str(c.value) for c in row] for row in ws.iter_rows()]
print(json.dumps({"sheets": wb.sheetnames, "rows": rows}))
)"_s;
    const auto run = runPeer(python, {u"-c"_s, script, path});
    // The empty reason tells a failed read from the missing package above.
    if (!run || run->exitCode != 0) {
        *skip = QString();
        if (run)
            qWarning("openpyxl failed: %s", run->errors.constData());
        return std::nullopt;
    }
    const JSONObject root = JSONValue::parse(run->output).toObject();
    WorkbookRead read;
    for (const JSONValue &name : root.value(u"sheets"_s).toArray())
        read.sheets.append(name.toString());
    for (const JSONValue &row : root.value(u"rows"_s).toArray()) {
        QStringList cells;
        for (const JSONValue &cell : row.toArray())
            cells.append(cell.toString());
        read.rows.append(cells);
    }
    return read;
}

} // namespace lumetra::test
