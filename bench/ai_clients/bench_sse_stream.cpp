// Reads a streamed chat answer from a local server through AIClient::stream, the path the
// application runs for LM Studio, and prints the time of each run and the peak memory.
// Run through bench/ai_clients/sse.sh, which starts the server and times python3 beside it.

#include "ai/clients/AIClient.h"
#include "support/ProcStatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<void> runAll(QString endpoint, int runs)
{
    NetworkSession session;
    session.manager = makeNetworkAccess(qApp);
    const AIConfiguration configuration{u"lmstudio"_s, endpoint, u"bench"_s, AIEffort::low};
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const QString text =
            co_await AIClient::generate(u"s"_s, u"u"_s, configuration, {}, session);
        std::printf("run %d: %.1f ms, %lld characters\n", i, clock.nsecsElapsed() / 1e6,
                    qint64(text.size()));
    }
    std::printf("peak memory: %ld kB\n", test::statusKilobytes("VmHWM:"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_sse_stream http://127.0.0.1:PORT/v1 [runs]\n");
        return 2;
    }
    const QString endpoint = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    int status = 0;
    QTimer::singleShot(0, &app, [&] {
        auto task = [&]() -> QCoro::Task<void> {
            try {
                co_await runAll(endpoint, runs);
            } catch (const std::exception &error) {
                std::fprintf(stderr, "failed: %s\n", error.what());
                status = 1;
            }
            app.quit();
        };
        task();
    });
    app.exec();
    return status;
}
