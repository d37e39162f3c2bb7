// document_linker STORE ACCOUNT_KEY FILE: opens the marked scenario FILE of the save folder
// (its folder), links it to the account's workspace over the store, prints "linked" and kills
// itself before any later turn of the event loop (no autosave, no upload).
#include "editor/DocumentController.h"
#include "library/OrganizationStore.h"
#include "model/ScenarioFolder.h"
#include "site/account/SiteSyncAPI.h"
#include "site/library/DocumentLinking.h"
#include "site/sync/SiteSyncDisk.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace lumetra;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString store = QString::fromLocal8Bit(argv[1]);
    const SiteSyncAccount account{QString::fromLocal8Bit(argv[2]), u"linker"_s};
    const QString file = QString::fromLocal8Bit(argv[3]);
    ScenarioFolder::remember(QFileInfo(file).absolutePath());
    OrganizationStore organization(store + u"/linker-organization.json"_s);
    auto service =
        std::make_unique<SiteSyncAPI>(QUrl(u"https://site.example.test/api/v1"_s), NetworkSession{},
                                      []() -> QCoro::Task<QString> { co_return QString(); });
    SiteSyncWorkspace workspace(account, std::move(service), SiteSyncDisk::open(store),
                                organization);
    DocumentController controller;
    OpenDocument *document = controller.open(file);
    if (!DocumentLinking::link(*document, workspace, organization))
        return 3;
    std::printf("linked\n");
    std::fflush(stdout);
    std::raise(SIGKILL);
    return 0;
}
