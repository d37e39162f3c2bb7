/*
 * Runs outside programs for the export tests and hands them files: pythonWithOpenpyxl probes
 * interpreters through runPeer, and writeTemporary puts bytes in the home folder where a peer can
 * open them.
 */
#include "ExportPeers.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace lumetra::test {

// Nothing comes back when the program fails to start within 10 seconds or runs past 60; a crash
// still gives a run, with exit code -1.
std::optional<PeerRun> runPeer(const QString &program, const QStringList &arguments,
                               const QByteArray &input)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    process.write(input);
    // A peer that reads its input to the end would wait forever without this.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    PeerRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

QString pythonWithOpenpyxl()
{
    // Probed once per process, failure included.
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

QString writeTemporary(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(homeFolder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(bytes);
    return path;
}

} // namespace lumetra::test
