// An attachment read as the assistant panel reads it, for the side-by-side script
// (attachments-vs-pdftotext.sh): bench_attachments FILE prints the wall and CPU time.
#include "assistant/engine/AssistantDocumentReader.h"
#include "model/UserError.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>

using namespace lumetra;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_attachments FILE\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpu = std::clock();
    try {
        const AssistantDocument document =
            AssistantDocumentReader::read(QString::fromLocal8Bit(argv[1]));
        std::printf("%lld characters%s in %.3f s, cpu %.3f s\n",
                    static_cast<long long>(document.text.size()),
                    document.truncated ? " (truncated)" : "", double(timer.nsecsElapsed()) / 1e9,
                    double(std::clock() - cpu) / CLOCKS_PER_SEC);
    } catch (const UserError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
