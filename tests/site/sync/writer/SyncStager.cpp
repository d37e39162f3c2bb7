// site_sync_stager ROOT ACCOUNT_KEY RECORD KEY: stages into the record of that account a copy
// with the "meta" field KEY set to KEY, as an editor window does before its upload is due,
// prints "staged" once it is on disk and waits to be killed.
#include "library/OrganizationStore.h"
#include "site/account/SiteSyncAPI.h"
#include "site/sync/SiteSyncDisk.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace lumetra;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const SiteSyncAccount account{QString::fromLocal8Bit(argv[2]), u"stager"_s};
    const QUuid id(QString::fromLocal8Bit(argv[3]));
    const QString key = QString::fromLocal8Bit(argv[4]);
    OrganizationStore organization(root + u"/stager-organization.json"_s);
    // The upload never starts before the kill: nothing here reaches the network.
    auto service =
        std::make_unique<SiteSyncAPI>(QUrl(u"https://site.example.test/api/v1"_s), NetworkSession{},
                                      []() -> QCoro::Task<QString> { co_return QString(); });
    const std::shared_ptr<SiteSyncDisk> disk = SiteSyncDisk::open(root);
    SiteSyncWorkspace workspace(account, std::move(service), disk, organization);
    Scenario edited = workspace.record(id).value().local;
    JSONObject meta = edited.meta();
    meta.insert(key, key);
    edited.fields.insert(u"meta"_s, JSONValue(std::move(meta)));
    workspace.stage(SyncDocumentIdentity{id, account.key}, edited, std::nullopt, false);
    // The checkpoint goes through the store's queue.
    disk->flush();
    std::printf("staged\n");
    std::fflush(stdout);
    return app.exec();
}
