#pragma once

#include "library/OrganizationStore.h"
#include "site/sync/SiteSyncDisk.h"
#include "support/site/account/SiteFixture.h"
#include "support/site/sync/WorkspaceAccess.h"

#include <QTemporaryDir>

#include <memory>

namespace lumetra::test {

// The sync account of a user of the double.
inline SiteSyncAccount accountOn(const SiteDouble &site, qint64 user, const QString &label)
{
    return SiteSyncAccount{
        SiteSyncAPI::accountKey(site.issuer().toString() + u"#user:"_s + QString::number(user)),
        label};
}

// A workspace of "ana" over a store in a temporary folder, talking to the shared double.
class SiteWorkspaceFixture : public SiteFixture
{
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        account = accountOn(site, ana, u"ana"_s);
        disk = SiteSyncDisk::open(root.filePath(u"Sync"_s));
        workspace = make(disk);
        site.requests(true);
    }

    std::unique_ptr<SiteSyncWorkspace> make(std::shared_ptr<SiteSyncDisk> store)
    {
        return std::make_unique<SiteSyncWorkspace>(account, std::make_unique<SiteSyncAPI>(api()),
                                                   std::move(store), organization);
    }

    // A design of `owner` as the site holds it, and a record of ana's in step with it.
    SiteSyncRecord synced(qint64 owner, const QString &title, const JSONObject &members = {})
    {
        SiteSyncRecord held = record(title);
        const qint64 id = site.createDesign(owner, title, held.local.fields, members);
        held.remoteID = id;
        held.revision = 1;
        held.base = held.local;
        return held;
    }

    static SiteDesignSummary listed(qint64 id, const QString &title, qint64 revision = 1)
    {
        SiteDesignSummary summary;
        summary.id = id;
        summary.title = title;
        summary.revision = revision;
        return summary;
    }

    void put(QList<SiteSyncRecord> records)
    {
        SiteSyncWorkspaceAccess::commit(*workspace, std::move(records));
    }

    // The endpoints asked since the last call, in order.
    QStringList asked()
    {
        QStringList paths;
        for (const JSONObject &request : site.requests(true))
            paths.append(request.value(u"path"_s).toString().section(u'/', -1));
        return paths;
    }

    QTemporaryDir root;
    OrganizationStore organization{root.filePath(u"organization.json"_s)};
    SiteSyncAccount account;
    std::shared_ptr<SiteSyncDisk> disk;
    std::unique_ptr<SiteSyncWorkspace> workspace;
};

} // namespace lumetra::test
