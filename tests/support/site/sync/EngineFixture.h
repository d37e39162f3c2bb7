/*
 * Runs a real sync workspace of one user against the site double, with a store and an organization
 * file in a temporary folder. SetUp() fixes the account first, since makeWorkspace() builds on it.
 * A test then adds records through add(), changes either side with stage() or editOnSite(), calls
 * sync() and compares get() with onSite(). The workspaces made here share the disk, the
 * organization store and the list of removals.
 */
#pragma once

#include "library/OrganizationStore.h"
#include "site/sync/SiteSyncDisk.h"
#include "support/site/account/SiteFixture.h"
#include "support/site/sync/SiteWorkspaceFixture.h"
#include "support/site/sync/WorkspaceAccess.h"

#include <QTemporaryDir>
#include <QTest>

namespace lumetra::test {

// A meta field per name, so that a test can edit one field on each side.
inline Scenario scenarioWith(const JSONObject &meta)
{
    JSONObject m = meta;
    if (!m.contains(u"title"_s))
        m.insert(u"title"_s, u"Plan"_s);
    return Scenario(JSONObject{{u"meta"_s, JSONValue(m)}, {u"sessions"_s, JSONArray()}});
}

// Works on its own copy of the scenario, so two edits of one base stay independent, such as one
// field changed locally and another on the site. The meta object is a copy too and has to be put
// back after the change.
inline Scenario withMeta(Scenario scenario, const QString &key, const JSONValue &value)
{
    JSONObject meta = scenario.fields.value(u"meta"_s).toObject();
    meta.insert(key, value);
    scenario.fields.insert(u"meta"_s, JSONValue(std::move(meta)));
    return scenario;
}

// A workspace of "ana" on the shared double, with its store in a temporary folder.
class EngineFixture : public SiteFixture
{
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        account = accountOn(site, ana, u"ana"_s);
        workspace = makeWorkspace();
    }

    // Can be called again for a second workspace over the same disk and account, for instance to
    // see what the store kept.
    std::unique_ptr<SiteSyncWorkspace> makeWorkspace()
    {
        auto made = std::make_unique<SiteSyncWorkspace>(
            account, std::make_unique<SiteSyncAPI>(api()), disk, organization);
        // Tests that want the debounced refresh shorten it.
        made->automatic().setOrganizationSyncDelay(std::chrono::hours(1));
        // Removals reported by the workspace are collected in order, with the file given for them;
        // the scenario is dropped. The callback holds this fixture, so the workspace must not
        // outlive it.
        hostOf(*made).removed = [this](const SyncDocumentIdentity &identity,
                                       const std::optional<QString> &file,
                                       const std::optional<Scenario> &) {
            removed.append({identity, file});
        };
        return made;
    }

    // A record of the workspace, on the site too when `uploaded`.
    QUuid add(const Scenario &scenario, bool uploaded = true)
    {
        SiteSyncRecord r;
        r.id = QUuid::createUuid();
        r.local = scenario;
        // The commit takes a full list, so the new record is appended to a copy of the present
        // ones; committing it alone would drop the others.
        QList<SiteSyncRecord> list = workspace->records();
        list.append(r);
        SiteSyncWorkspaceAccess::commit(*workspace, list, r.id);
        if (uploaded) {
            // EXPECT rather than ASSERT, which cannot be used in a function that returns a value;
            // after a failed upload the id is still returned.
            EXPECT_EQ(sync(r.id), u"ok"_s);
        }
        return r.id;
    }

    QString sync(const QUuid &id) { return outcomeOf(workspace->synchronize(id)); }
    SiteSyncRecord get(const QUuid &id) { return workspace->record(id).value(); }
    // Gives 0 for a record that has no id on the site yet.
    qint64 remoteOf(const QUuid &id) { return get(id).remoteID.value_or(0); }

    void stage(const QUuid &id, const Scenario &scenario)
    {
        workspace->stage(SyncDocumentIdentity{id, account.key}, scenario, std::nullopt, false);
    }
    // Another client's change on the site.
    void editOnSite(qint64 designID, const Scenario &scenario)
    {
        site.command(u"edit"_s,
                     {{u"design"_s, designID}, {u"document"_s, JSONValue(scenario.fields)}});
    }
    Scenario onSite(qint64 designID)
    {
        return Scenario(site.design(designID).toObject().value(u"document"_s).toObject());
    }
    // Sends the revision the site holds now, not the one in the local record, so the deletion does
    // not depend on the two being in step.
    void deleteOnSite(qint64 designID)
    {
        const qint64 revision =
            qint64(site.design(designID).toObject().value(u"revision"_s).number().value_or(0));
        runTask(workspace->service().deleteDesign(designID, revision));
    }
    // Makes the endpoint answer with a canned reply for the given number of times. The body
    // follows the content type: JSON says success is false, and another type gets a scrap of HTML,
    // like a web page in place of an API answer.
    void reply(const QString &endpoint, int status, int times = 1,
               const QString &contentType = u"application/json"_s)
    {
        site.fault(endpoint,
                   {{u"kind"_s, u"reply"_s},
                    {u"status"_s, status},
                    {u"times"_s, times},
                    {u"contentType"_s, contentType},
                    {u"body"_s, contentType == u"application/json"_s ? u"{\"success\":false}"_s
                                                                     : u"<p>Not here</p>"_s}});
    }
    qsizetype count(const QString &endpoint) { return requestsTo(endpoint).size(); }

    // Order matters: the folder comes first because the disk and the organization store take their
    // paths from it, and the workspace comes last so that it is destroyed before what it uses.
    QTemporaryDir folder;
    std::shared_ptr<SiteSyncDisk> disk = SiteSyncDisk::open(folder.filePath(u"Sync"_s));
    OrganizationStore organization{folder.filePath(u"organization.json"_s)};
    SiteSyncAccount account;
    QList<std::pair<SyncDocumentIdentity, std::optional<QString>>> removed;
    std::unique_ptr<SiteSyncWorkspace> workspace;
};

} // namespace lumetra::test
