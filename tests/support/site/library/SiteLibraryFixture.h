#pragma once

#include "library/OrganizationStore.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioFolder.h"
#include "site/library/SiteLibraryModel.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "support/MemorySecretStore.h"
#include "support/site/account/SiteFixture.h"
#include "support/site/sync/WorkspaceAccess.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace lumetra::test {

// A scenario with a name, as the library reads it.
inline Scenario named(const QString &name)
{
    return Scenario(
        JSONObject{{u"meta"_s, JSONObject{{u"name"_s, name}}}, {u"sessions"_s, JSONArray()}});
}

inline SiteSyncRecord namedRecord(const QString &name)
{
    SiteSyncRecord held = record(name);
    held.local = named(name);
    return held;
}

// An account model over the shared double, signed in as "ana" from the keyring (or with no
// account at all), and a save folder of scenario files in a temporary folder.
class SiteLibraryFixture : public SiteFixture
{
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        QDir().mkpath(savePath());
        ScenarioFolder::remember(savePath());
    }

    // A model whose keyring holds a live session of ana: its workspace is open and connected.
    void signIn()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto [accessToken, refresh] = site.issueTokens(ana);
        const SiteOAuthTokens tokens{accessToken, refresh, now.addSecs(900), now.addDays(30),
                                     SiteOAuthConfiguration::scopes()};
        const StoredSiteSession stored{site.issuer(), SiteUser{ana, u"ana"_s, u"ana@x.test"_s},
                                       tokens};
        secrets.items.insert({QString::fromLatin1(SiteAccountAuth::keyringService),
                              QString::fromLatin1(SiteAccountAuth::keyringAccount)},
                             stored.encode());
    }

    SiteAccountModel &model()
    {
        if (!m_model) {
            m_model = std::make_unique<SiteAccountModel>(SiteAccountModel::Setup{
                .defaults = &settings,
                .client = SiteOAuthClient(configuration(), session),
                .secrets = &secrets,
                .organization = &organization,
                .directory = folder.filePath(u"SiteSync"_s),
                .removedFromSite =
                    [this](const SyncDocumentIdentity &identity, const std::optional<QString> &,
                           const std::optional<Scenario> &) { cleanedUp.append(identity); },
            });
        }
        return *m_model;
    }
    SiteSyncWorkspace &workspace() { return *model().workspace(); }
    QString accountKey() { return workspace().account().key; }

    QString savePath() const { return folder.filePath(u"Scenarios"_s); }

    // A scenario file of the save folder, linked to a record when an identity is given.
    QString writeFile(const QString &name, const QString &title,
                      const std::optional<SyncDocumentIdentity> &identity = std::nullopt,
                      const QDateTime &modified = {})
    {
        const QString path = QDir(savePath()).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(ScenarioDocument::data(named(title), identity, false));
        file.close();
        if (modified.isValid()) {
            file.open(QIODevice::ReadWrite);
            file.setFileTime(modified, QFileDevice::FileModificationTime);
        }
        return path;
    }

    // A design ana owns (or `owner` shares with her) and her record of it, in step.
    SiteSyncRecord synced(const QString &title, qint64 owner = 0, const QString &role = {})
    {
        SiteSyncRecord held = namedRecord(title);
        JSONObject members;
        if (!role.isEmpty())
            members.insert(QString::number(ana), role);
        held.remoteID = site.createDesign(owner ? owner : ana, title, held.local.fields, members);
        held.revision = 1;
        held.base = held.local;
        held.lastSyncedAt = QDateTime::currentDateTimeUtc();
        return held;
    }

    void put(QList<SiteSyncRecord> records)
    {
        SiteSyncWorkspaceAccess::commit(workspace(), std::move(records));
    }

    QTemporaryDir folder;
    QSettings settings{folder.filePath(u"settings.ini"_s), QSettings::IniFormat};
    MemorySecretStore secrets;
    OrganizationStore organization{folder.filePath(u"organization.json"_s)};
    QList<SyncDocumentIdentity> cleanedUp;

private:
    std::unique_ptr<SiteAccountModel> m_model;
};

} // namespace lumetra::test
