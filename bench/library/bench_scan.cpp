// Scan of a save folder to a complete index, as the library runs it: LocalFolderScanner::reload()
// on the main thread, the scan on the pool, the result applied on the main thread.
//   bench_scan generate DIR [count] [kilobytes]   writes scenario files (default 2000 x 50 KB)
//   bench_scan run DIR [repeats]                  cold and warm scans, min and median
// "Cold" evicts the files from the page cache first (posix_fadvise DONTNEED, best effort: pages
// another process holds may stay). The main-thread stall is the longest gap between the ticks of
// a 1 ms timer while the scan runs, and includes applying the result.
#include "library/LocalFolderScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Appends whole moments until the text reaches the target, counted in UTF-8 bytes, so a file runs
// over by at most one moment and the closing brackets. With 50 kilobytes the target is 51,200
// bytes; with 0 the loop adds nothing and the sessions array stays empty, which is still valid
// JSON.
QByteArray scenarioBytes(int index, int kilobytes)
{
    const QByteArray prose =
        "Les élèves observent le phénomène, formulent une hypothèse et la confrontent à celles "
        "de leurs camarades avant de rédiger une courte synthèse illustrée. ";
    QByteArray out = "{\n  \"meta\": {\"name\": \"Séquence " + QByteArray::number(index) +
                     "\", \"level\": \"Cycle 4\", \"description\": \"" + prose + "\"},\n";
    // Indexes 0, 3, 6 and so on get this extra block, 667 of the default 2000 files. Its id is
    // random, so two generate runs write different bytes.
    if (index % 3 == 0)
        out += "  \"_lumetraMac\": {\"accountKey\": \"bench\", \"id\": \"" +
               QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() + "\"},\n";
    out += "  \"sessions\": [";
    const qsizetype target = qsizetype(kilobytes) * 1024;
    for (int m = 0; out.size() < target; ++m) {
        if (m)
            out += ",";
        out += "\n    {\"id\": \"m" + QByteArray::number(m) + "\", \"title\": \"Moment " +
               QByteArray::number(m + 1) + "\", \"objectives\": \"" + prose +
               "\", \"activities\": [";
        for (int a = 0; a < 6; ++a) {
            if (a)
                out += ",";
            out +=
                "\n      {\"id\": \"a" + QByteArray::number(m) + "-" + QByteArray::number(a) +
                "\", \"title\": \"Activité " + QByteArray::number(a + 1) +
                "\", \"type\": \"investigate\", \"duration\": " + QByteArray::number(10 + a * 5) +
                ", \"description\": \"" + prose + prose + "\", \"instructions\": \"" + prose +
                "\", \"competencies\": [\"C1\", \"C2\"]}";
        }
        out += "]}";
    }
    out += "\n  ]\n}\n";
    return out;
}

// posix_fadvise works on an open descriptor, so each file is opened just for the call; offset 0
// with length 0 covers the whole file. Subfolders are not visited, and a file that cannot be
// opened is skipped and keeps its pages.
void evict(const QString &folder)
{
    const QStringList names = QDir(folder).entryList({u"*.json"_s}, QDir::Files);
    for (const QString &name : names) {
        const int fd = ::open(QFile::encodeName(folder + u'/' + name).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

struct Run
{
    double seconds = 0;
    double stallMs = 0;
    qsizetype files = 0;
};

// Turns the asynchronous reload() into a blocking call by running the event loop here until the
// scanner reports that it stopped. It must run on the thread that owns the scanner and its timer.
Run scanOnce(const QString &folder, LocalFolderScanner &scanner)
{
    QElapsedTimer clock;
    QElapsedTimer tick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    // A busy main thread delivers the timeout late, so the time since the previous tick shows how
    // long it was blocked: 12 ms of work gives a gap of at least 12 ms, against about 1 ms when
    // idle.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, tick.nsecsElapsed());
        tick.restart();
    });
    bool done = false;
    // Connected before reload(), so that a signal sent during that call is not missed.
    QMetaObject::Connection finished =
        QObject::connect(&scanner, &LocalFolderScanner::scanningChanged, [&](bool scanning) {
            if (!scanning)
                done = true;
        });
    // The lambda holds its own copy of the folder, so the scanner can still call it after this
    // function returns.
    scanner.setFolderSource([folder] { return std::optional<QString>(folder); });
    clock.start();
    tick.start();
    ticker.start();
    scanner.reload();
    // WaitForMoreEvents sleeps until something arrives, and the running ticker wakes it about
    // every millisecond. Only scanningChanged(false) ends the loop.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Run run;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    // The gap that ends with the result applied counts too.
    run.stallMs = double(std::max(longest, tick.nsecsElapsed())) / 1e6;
    run.files = scanner.files().size();
    ticker.stop();
    // The lambda refers to the local variable done, while a scanner such as kept lives on after
    // this call. Without the disconnect, its next scan would write to a dead stack variable.
    QObject::disconnect(finished);
    return run;
}

// Times and stalls are sorted separately, so the two minimums on a line may come from different
// runs. The median is the element at size / 2: the fourth of 7 values, the upper middle one of an
// even count. Needs at least one run.
void report(const char *name, std::vector<Run> runs)
{
    std::vector<double> s, stall;
    for (const Run &r : runs) {
        s.push_back(r.seconds);
        stall.push_back(r.stallMs);
    }
    std::sort(s.begin(), s.end());
    std::sort(stall.begin(), stall.end());
    std::printf("%-28s files %6lld  time min %.3f s  median %.3f s   longest main-thread stall "
                "min %.1f ms  median %.1f ms  max %.1f ms\n",
                name, (long long)runs.front().files, s.front(), s[s.size() / 2], stall.front(),
                stall[stall.size() / 2], stall.back());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The machine is shared: the pool's width can be capped.
    if (const int threads = qEnvironmentVariableIntValue("BENCH_THREADS"); threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == u"generate"_s) {
        const QString folder = args.at(2);
        const int count = args.size() > 3 ? args.at(3).toInt() : 2000;
        const int kilobytes = args.size() > 4 ? args.at(4).toInt() : 50;
        QDir().mkpath(folder);
        qint64 total = 0;
        // Each QFile closes at the end of its turn, so ::sync() after the loop covers all of them.
        // Pages not yet written to disk could not be evicted by a later cold run.
        for (int i = 0; i < count; ++i) {
            // Pads the index to four digits, so 7 gives "Séquence 0007.json"; larger numbers
            // simply grow wider.
            QFile file(folder + u"/Séquence %1.json"_s.arg(i, 4, 10, QChar(u'0')));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 1;
            const QByteArray bytes = scenarioBytes(i, kilobytes);
            total += bytes.size();
            file.write(bytes);
        }
        ::sync();
        std::printf("%d files, %.1f MB\n", count, double(total) / 1e6);
        return 0;
    }
    if (args.size() >= 3 && args.at(1) == u"run"_s) {
        const QString folder = args.at(2);
        const int repeats = args.size() > 3 ? args.at(3).toInt() : 7;
        std::vector<Run> cold, warm, indexed;
        // A new scanner per turn starts with an empty index, and eviction comes right before the
        // scan because the previous turn has just read the files back in.
        for (int i = 0; i < repeats; ++i) {
            evict(folder);
            LocalFolderScanner fresh;
            cold.push_back(scanOnce(folder, fresh));
        }
        // Relies on the cold loop before it to have left the files in the page cache.
        for (int i = 0; i < repeats; ++i) {
            LocalFolderScanner fresh;
            warm.push_back(scanOnce(folder, fresh));
        }
        // The first scan only fills the index and its timing is dropped; the repeats then measure
        // a scanner that already knows the folder.
        LocalFolderScanner kept;
        scanOnce(folder, kept);
        for (int i = 0; i < repeats; ++i)
            indexed.push_back(scanOnce(folder, kept));
        std::printf("%d runs each, %d pool threads\n", repeats,
                    QThreadPool::globalInstance()->maxThreadCount());
        report("cold cache, empty index", cold);
        report("warm cache, empty index", warm);
        report("rescan, index kept", indexed);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: bench_scan generate DIR [count] [kilobytes] | run DIR [repeats]\n");
    return 2;
}
