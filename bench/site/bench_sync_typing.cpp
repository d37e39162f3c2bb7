// Typing in the editor window while a signed-in account's first sync runs, in one process as the
// application has them: the real editor window on a teacher-year scenario with the focus in an
// activity title, and the sync workspace of an account whose store holds the designs of
// `teacher-year account N 20` (none on the site yet), against the web service's double over TLS.
// The sync starts as signing in starts it (every pending record, a few at a time); while it runs
// a real key (a letter, then Backspace) is typed every --key-ms into the focused field, each timed
// to handled (the key event delivered) and drawn (the window's next paint done), and a 10 ms timer
// measures the longest stall of the event loop. Reports the keys, the longest stall, the sync's
// wall and processor time and the process's peak memory; the last line is one JSON object.
// Run: bench_sync_typing [--designs 2000] [--activities 2000] [--key-ms 40]
//      [--screenshot FILE.png] (at the 25th key, and FILE-after.png once the sync has ended;
//      the screen's under xcb)
// teacher-year is found through LUMETRA_TEACHER_YEAR, else beside the project as ../shared/tools.
#include "KeyTiming.h"
#include "Settle.h"
#include "TeacherYear.h"
#include "board/views/ActivityCard.h"
#include "board/views/MomentCard.h"
#include "board/views/ScenarioBoard.h"
#include "editor/DocumentController.h"
#include "editor/OpenDocument.h"
#include "editor/ScenarioRules.h"
#include "library/OrganizationStore.h"
#include "platform/CancelToken.h"
#include "platform/NetworkSession.h"
#include "platform/SafeFiles.h"
#include "richtext/views/KaTeXTypesetter.h"
#include "shell/EditorWindow.h"
#include "site/account/SiteSyncAPI.h"
#include "site/sync/SiteAutomaticSync.h"
#include "site/sync/SiteSyncDisk.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "style/GrowingTextEdit.h"
#include "style/LazyTextField.h"
#include "support/SiteDouble.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

struct Options
{
    int designs = 2000;
    int designActivities = 20;
    int scenarioActivities = 2000;
    int keyMs = 40;
    QString screenshot;
};

Options parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        if (name == u"--designs"_s)
            options.designs = value.toInt();
        else if (name == u"--activities"_s)
            options.scenarioActivities = value.toInt();
        else if (name == u"--key-ms"_s)
            options.keyMs = value.toInt();
        else if (name == u"--screenshot"_s)
            options.screenshot = value;
        else
            qFatal("unknown option %s", qPrintable(name));
    }
    return options;
}

qint64 statusKB(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The designs of a teacher's account, as teacher-year writes them.
QList<Scenario> accountDesigns(int n, int activities)
{
    QTemporaryDir folder;
    QProcess tool;
    tool.setWorkingDirectory(QStringLiteral(LUMETRA_SOURCE_DIR));
    tool.start(u"python3"_s, {bench::teacherYearTool(), u"account"_s, QString::number(n),
                              QString::number(activities), folder.filePath(u"account"_s)});
    if (!tool.waitForFinished(600000) || tool.exitCode() != 0)
        qFatal("teacher-year failed: %s", tool.readAllStandardError().constData());
    QList<Scenario> designs;
    QDir dir(folder.filePath(u"account"_s));
    for (const QString &name : dir.entryList({u"*.json"_s}, QDir::Files, QDir::Name))
        designs.append(Scenario(JSONValue::parse(SafeFiles::read(dir.filePath(name))).toObject()));
    if (designs.size() != n)
        qFatal("teacher-year made %d designs", int(designs.size()));
    return designs;
}

double monotonic() { return bench::cpuSeconds(CLOCK_MONOTONIC); }

// The longest gap between two ticks of a 10 ms timer, less its period, and when it ended.
class StallProbe
{
public:
    StallProbe()
    {
        m_tick.setInterval(10);
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestAt = now;
            }
            if (now - m_last > 26'000'000)
                m_stalls.push_back({monotonic() - double(now - m_last) / 1e9, monotonic()});
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_tick.start();
    }
    void stop() { m_tick.stop(); }
    double longestMs() const { return std::max(0.0, double(m_longest) / 1e6 - 10.0); }
    double longestAtS() const { return double(m_longestAt) / 1e9; }
    int over16() const { return int(m_stalls.size()); }
    // Each stall over 16 ms on CLOCK_MONOTONIC, the clock `perf record -k CLOCK_MONOTONIC` stamps
    // its samples with, so that a profile can be cut to the stalls.
    const std::vector<std::pair<double, double>> &stalls() const { return m_stalls; }
    double seconds() const { return double(m_clock.nsecsElapsed()) / 1e9; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_longestAt = 0;
    std::vector<std::pair<double, double>> m_stalls;
};

struct Key
{
    double atS = 0;
    double handledMs = 0;
    double drawnMs = 0;
};

// One real key into the focused field, timed to handled and to the window's next paint; the
// event loop goes on running everything else meanwhile, the sync's replies included.
Key typeKey(QWidget *window, QWidget *target, bool letter, double atS)
{
    bench::EventWatch watch(window);
    QElapsedTimer clock;
    clock.start();
    if (letter)
        QTest::keyClick(target, 'a');
    else
        QTest::keyClick(target, Qt::Key_Backspace);
    Key key;
    key.atS = atS;
    key.handledMs = double(clock.nsecsElapsed()) / 1e6;
    while (!watch.painted && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The paint is seen when it is asked for: let it run.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    key.drawnMs = double(clock.nsecsElapsed()) / 1e6;
    return key;
}

// The screen as the display server has it (xcb), else the window's own drawing.
void grabScreen(QWidget *window, const QString &path)
{
    QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    if (screen.isNull())
        screen = window->grab();
    screen.save(path);
}

double median(std::vector<double> values) { return bench::median(std::move(values)); }
double maximum(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The caret's blinking is not the keystroke's work.
    QApplication::setCursorFlashTime(0);
    const Options options = parse(QCoreApplication::arguments());

    // The account's designs, in a store of a signed-in user with nothing on the site yet.
    const QList<Scenario> designs = accountDesigns(options.designs, options.designActivities);
    SiteDouble &site = SiteDouble::shared();
    site.reset();
    site.command(u"tokenLifetimes"_s, {{u"access"_s, 1e9}, {u"refresh"_s, 1e9}});
    const qint64 user = site.addUser(u"ana"_s, u"ana@example.test"_s);
    const QString token = site.issueTokens(user).first;
    QTemporaryDir store;
    OrganizationStore organization(store.filePath(u"organization.json"_s));
    const SiteSyncAccount account{u"bench-account"_s, u"ana"_s};
    std::shared_ptr<SiteSyncDisk> disk = SiteSyncDisk::open(store.filePath(u"Sync"_s));
    {
        QList<SiteSyncRecord> records;
        for (const Scenario &scenario : designs) {
            SiteSyncRecord r;
            r.id = QUuid::createUuid();
            r.local = scenario;
            records.append(r);
        }
        disk->write(records, account);
    }
    std::unique_ptr<QNetworkAccessManager> access(makeNetworkAccess(nullptr));
    CancelToken cancel;
    QUrl base = site.issuer();
    base.setPath(u"/api/v1"_s);
    auto service =
        std::make_unique<SiteSyncAPI>(base, NetworkSession{access.get(), &cancel, 1.0},
                                      [token]() -> QCoro::Task<QString> { co_return token; });
    auto workspace =
        std::make_unique<SiteSyncWorkspace>(account, std::move(service), disk, organization);

    // The editor window, settled, with the focus in an activity title in the middle.
    TestServices services;
    // The application's typesetter: the teacher's formulas are typeset, not left as written.
    services.formulas.setTypesetter(std::make_unique<KaTeXTypesetter>());
    DocumentController controller;
    QTemporaryDir folder;
    const QString path = folder.filePath(u"scénario.json"_s);
    QFile::copy(bench::teacherYearScenario(options.scenarioActivities, u"columns"_s), path);
    EditorContext context;
    context.controller = &controller;
    context.merge = &ScenarioRules::undoMerge;
    context.sameContent = &ScenarioRules::sameContent;
    auto *window = new EditorWindow(controller.open(path), context, services.services, {});
    window->resize(1600, 1000);
    window->show();
    window->state().binding().undoStack()->setUndoLimit(50);
    auto *board = window->pane(StudioPane::Board)->widget()->findChild<ScenarioBoard *>();
    if (!bench::settle([board] { return board->building(); }).settled)
        qFatal("the window did not settle");
    const Scenario &scenario = window->state().binding().scenario();
    const Moment moment = *scenario.moment(scenario.moments().size() / 2);
    board->reveal(moment.id());
    bench::settle([board] { return board->building(); }, 10);
    LazyTextField *field =
        board->momentCard(moment.id())->buildActivity(moment.activities().size() / 2)->titleField();
    field->activate();
    QApplication::processEvents();
    QWidget *target = field->editor();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_End);
    bench::settle([] { return false; }, 10);
    const qint64 residentBefore = statusKB("VmRSS:");

    // The first sync, as signing in starts it, with keys typed all along.
    StallProbe probe;
    QEventLoop loop;
    bool started = false;
    double syncWall = 0;
    QObject::connect(workspace.get(), &SiteSyncWorkspace::syncingChanged, &loop, [&] {
        if (started && workspace->syncing().isEmpty() && syncWall == 0) {
            syncWall = probe.seconds();
            loop.quit();
        }
    });
    std::vector<Key> keys;
    QTimer keyTimer;
    keyTimer.setInterval(options.keyMs);
    bool shot = false;
    QObject::connect(&keyTimer, &QTimer::timeout, &loop, [&] {
        keyTimer.stop();
        keys.push_back(typeKey(window, target, keys.size() % 2 == 0, probe.seconds()));
        if (!options.screenshot.isEmpty() && !shot && keys.size() == 25) {
            shot = true;
            grabScreen(window, options.screenshot);
        }
        if (syncWall == 0)
            keyTimer.start();
    });
    const double cpuBefore = bench::processSeconds();
    const double mainBefore = bench::threadSeconds();
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    refs.close();
    probe.start();
    keyTimer.start();
    started = true;
    workspace->automatic().synchronizePending();
    if (!workspace->syncing().isEmpty())
        loop.exec();
    probe.stop();
    keyTimer.stop();
    const double cpu = bench::processSeconds() - cpuBefore;
    const double mainCPU = bench::threadSeconds() - mainBefore;
    const qint64 peak = statusKB("VmHWM:");
    QElapsedTimer behind;
    behind.start();
    disk->flush();
    const double writeBehind = double(behind.nsecsElapsed()) / 1e6;
    if (!options.screenshot.isEmpty()) {
        bench::settle([] { return false; }, 5);
        QString after = options.screenshot;
        grabScreen(window, after.insert(after.lastIndexOf(u'.'), u"-after"_s));
    }

    int uploaded = 0;
    for (const SiteSyncRecord &r : workspace->records())
        uploaded += r.remoteID ? 1 : 0;
    std::vector<double> handled, drawn;
    for (const Key &key : keys) {
        std::printf("key %3zu at %6.2f s: handled %7.2f ms, drawn %7.2f ms\n",
                    size_t(&key - keys.data()), key.atS, key.handledMs, key.drawnMs);
        handled.push_back(key.handledMs);
        drawn.push_back(key.drawnMs);
    }
    std::printf("designs %d of %d activities, %d uploaded; window on %d activities\n",
                options.designs, options.designActivities, uploaded, options.scenarioActivities);
    std::printf(
        "keys %zu: handled median %.2f ms, max %.2f ms; drawn median %.2f ms, max %.2f ms\n",
        keys.size(), median(handled), maximum(handled), median(drawn), maximum(drawn));
    std::printf("longest stall %.1f ms (ending at %.2f s), %d stalls over 16 ms\n",
                probe.longestMs(), probe.longestAtS(), probe.over16());
    for (const auto &[from, to] : probe.stalls())
        std::printf("stall %.1f ms, monotonic %.6f to %.6f\n", (to - from) * 1e3 - 10, from, to);
    std::printf("sync %.2f s wall, %.2f s CPU (main thread %.2f s), write-behind %.0f ms\n",
                syncWall, cpu, mainCPU, writeBehind);
    std::printf("memory: %.0f MB before the sync, peak %.0f MB\n", double(residentBefore) / 1024,
                double(peak) / 1024);
    std::printf("{\"designs\": %d, \"uploaded\": %d, \"keys\": %zu, \"handled_median_ms\": %.3f, "
                "\"handled_max_ms\": %.3f, \"drawn_median_ms\": %.3f, \"drawn_max_ms\": %.3f, "
                "\"stall_ms\": %.2f, \"stalls_over_16\": %d, \"sync_wall_s\": %.3f, "
                "\"cpu_s\": %.3f, \"main_cpu_s\": %.3f, \"peak_mb\": %.1f}\n",
                options.designs, uploaded, keys.size(), median(handled), maximum(handled),
                median(drawn), maximum(drawn), probe.longestMs(), probe.over16(), syncWall, cpu,
                mainCPU, double(peak) / 1024);
    std::fflush(stdout);

    window->closeForController();
    delete window;
    workspace.reset();
    return uploaded == options.designs ? 0 : 1;
}
