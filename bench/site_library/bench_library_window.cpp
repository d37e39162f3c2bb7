// The account library window over a save folder of 2,000 scenarios (a third of them linked to
// an account, many filed in folders, tagged or marked favourite), offscreen:
//   QT_QPA_PLATFORM=offscreen bench_library_window [--benchmark_repetitions=9]
// "opened" is a new window from its construction to its list filled and drawn, the folder's
// scan included; "drawn" is one full rebuild of the window from its sources (merge, counts, tags,
// searchable texts, filters and the list) and its painting, as a change of the files, the
// workspace or the organization causes; "keystroke" is one character typed into (or erased
// from) the search field, from the key to the window painted; "filter" a sidebar folder chosen
// (or all scenarios again), to the window painted.
#include "library/OrganizationStore.h"
#include "library/views/OrganizationSidebar.h"
#include "model/ScenarioFolder.h"
#include "site/library/views/SiteAccountView.h"
#include "site/library/views/SiteLibraryList.h"
#include "site/sync/SiteAccountModel.h"
#include "support/MemorySecretStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

constexpr int libraryFiles = 2000;

struct Library
{
    QTemporaryDir folder;
    std::unique_ptr<QSettings> settings;
    test::MemorySecretStore secrets;
    std::unique_ptr<OrganizationStore> organization;
    std::unique_ptr<SiteAccountModel> account;
    std::unique_ptr<SiteAccountView> view;
};

Library &library()
{
    static std::unique_ptr<Library> made;
    if (made)
        return *made;
    made = std::make_unique<Library>();
    Library &lib = *made;
    const QString save = lib.folder.filePath(u"Scénarios"_s);
    QDir().mkpath(save);
    ScenarioFolder::remember(save);
    lib.organization =
        std::make_unique<OrganizationStore>(lib.folder.filePath(u"organization.json"_s));
    lib.organization->setDefersWrites(true);
    QStringList folderIDs;
    for (int f = 0; f < 12; ++f)
        folderIDs.append(
            lib.organization
                ->createFolder(u"Dossier %1"_s.arg(f + 1), FolderColor(f % 7), std::nullopt, false)
                .id);
    const QStringList tags{u"cycle 3"_s, u"cycle 4"_s, u"lycée"_s, u"énergie"_s,
                           u"débat"_s,   u"projet"_s,  u"oral"_s,  u"évaluation"_s};
    for (int i = 0; i < libraryFiles; ++i) {
        const QString name = u"sequence-%1.json"_s.arg(i);
        QByteArray bytes = "{\"meta\": {\"name\": \"Séquence " + QByteArray::number(i) +
                           " sur l’énergie et le climat\"},";
        if (i % 3 == 0)
            bytes += "\"_lumetraMac\": {\"accountKey\": \"bench\", \"id\": \"" +
                     QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() +
                     "\"},";
        bytes += "\"sessions\": []}";
        QFile file(QDir(save).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        if (i % 2 == 0) {
            ItemOrganization org{folderIDs[i % folderIDs.size()],
                                 i % 10 == 0,
                                 {tags[i % tags.size()], tags[(i / 3) % tags.size()]}};
            lib.organization->setOrganization(org, u"file:rel:"_s + name, {});
        }
    }
    lib.organization->setDefersWrites(false);
    lib.settings =
        std::make_unique<QSettings>(lib.folder.filePath(u"settings.ini"_s), QSettings::IniFormat);
    lib.account = std::make_unique<SiteAccountModel>(SiteAccountModel::Setup{
        .defaults = lib.settings.get(),
        .client = SiteOAuthClient(SiteOAuthConfiguration{QUrl(u"https://127.0.0.1:9"_s)},
                                  NetworkSession{}),
        .secrets = &lib.secrets,
        .organization = lib.organization.get(),
        .directory = lib.folder.filePath(u"SiteSync"_s),
    });
    return lib;
}

// A new window, shown, with its list filled from the folder's scan.
std::unique_ptr<SiteAccountView> openWindow(Library &lib)
{
    auto view = std::make_unique<SiteAccountView>(*lib.account, *lib.organization);
    view->resize(1180, 720);
    view->show();
    SiteLibraryList *list = view->library()->list();
    while (list->rows()->rowCount() < libraryFiles)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return view;
}

void opened(benchmark::State &state)
{
    Library &lib = library();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<SiteAccountView> view = openWindow(lib);
        view->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        view.reset();
        QCoreApplication::processEvents();
    }
}

void drawn(benchmark::State &state)
{
    Library &lib = library();
    if (!lib.view)
        lib.view = openWindow(lib);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // As when the scan, the workspace or the organization changes: everything recomputed.
        emit lib.view->library()->library().scanner().filesChanged();
        lib.view->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = double(lib.view->library()->list()->rows()->rowCount());
}

void keystroke(benchmark::State &state)
{
    Library &lib = library();
    if (!lib.view)
        lib.view = openWindow(lib);
    QLineEdit *search = lib.view->library()->searchField();
    search->clear();
    bool typed = false;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (typed)
            QTest::keyClick(search, Qt::Key_Backspace);
        else
            QTest::keyClick(search, Qt::Key_E);
        lib.view->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        typed = !typed;
    }
    state.counters["rows"] = double(lib.view->library()->list()->rows()->rowCount());
}

// A folder chosen in the sidebar, then all scenarios again.
void filter(benchmark::State &state)
{
    Library &lib = library();
    if (!lib.view)
        lib.view = openWindow(lib);
    OrganizationSidebar *sidebar = lib.view->library()->sidebar();
    const QString folder = lib.organization->visibleFolders(std::nullopt).first().id;
    bool inFolder = false;
    for (auto _ : state) {
        const LibrarySidebarItem item =
            inFolder ? LibrarySidebarItem::all() : LibrarySidebarItem::folder(folder);
        QElapsedTimer clock;
        clock.start();
        sidebar->setSelection(item);
        emit sidebar->selectionChanged(item);
        lib.view->repaint();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        inFolder = !inFolder;
    }
}

BENCHMARK(opened)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(drawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(keystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(filter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char **argv)
{
    // Never the user's settings, keyring or save folder.
    static QTemporaryDir home;
    for (const char *sub : {"config", "data", "cache", "runtime"})
        QDir().mkpath(home.filePath(QString::fromLatin1(sub)));
    const QByteArray root = QFile::encodeName(home.path());
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", QByteArray(root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", QByteArray(root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", QByteArray(root + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", QByteArray(root + "/runtime").constData(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    library().view.reset();
    return 0;
}
