// Office import timed on a file, for the side-by-side script (office-vs-peers.sh):
//   bench_office zip FILE    every entry of the archive read and inflated
//   bench_office docx FILE   a Word file to a scenario through the import entry
//   bench_office xlsx FILE   a workbook's rows read one at a time and counted, as openpyxl's
//                            read-only mode iterates them
//   bench_office rows FILE   a workbook to rows, all held
//   bench_office import FILE a file to a scenario through the import entry, by its extension
//   bench_office text FILE   prints the Markdown the Word or HTML reader makes of a file
#include "formats/ImportZip.h"
#include "import/ScenarioImporter.h"
#include "import/ScenarioOfficeReader.h"
#include "model/Scenario.h"
#include "model/UserError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <ctime>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

QByteArray contents(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_office zip|docx|xlsx|rows|import|text FILE\n");
        return 2;
    }
    const char *mode = argv[1];
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    try {
        const QByteArray bytes = contents(argv[2]);
        qsizetype count = 0;
        if (std::strcmp(mode, "zip") == 0) {
            for (const QByteArray &entry : ImportZip::files(bytes))
                count += entry.size();
        } else if (std::strcmp(mode, "docx") == 0) {
            count = ScenarioImporter::decode(bytes, u"bench.docx"_s).moments().size();
        } else if (std::strcmp(mode, "xlsx") == 0) {
            ScenarioOfficeReader::SpreadsheetRows rows(bytes);
            QStringList row;
            while (rows.next(row))
                ++count;
        } else if (std::strcmp(mode, "rows") == 0) {
            count = ScenarioOfficeReader::spreadsheet(bytes).size();
        } else if (std::strcmp(mode, "text") == 0) {
            const QString text = QString::fromLocal8Bit(argv[2]).endsWith(u".docx"_s)
                                     ? ScenarioOfficeReader::word(bytes)
                                     : ScenarioOfficeReader::html(ScenarioImporter::text(bytes));
            std::printf("%s\n", text.toUtf8().constData());
            return 0;
        } else if (std::strcmp(mode, "import") == 0) {
            count =
                ScenarioImporter::decode(bytes, QString::fromLocal8Bit(argv[2])).moments().size();
        } else {
            std::fprintf(stderr, "unknown mode %s\n", mode);
            return 2;
        }
        std::printf("ours %s %.3f s, cpu %.3f s (%lld)\n", mode, timer.nsecsElapsed() / 1e9,
                    cpuSeconds() - cpu, static_cast<long long>(count));
    } catch (const UserError &error) {
        std::fprintf(stderr, "refused: %s\n", error.what());
        return 1;
    }
    return 0;
}
