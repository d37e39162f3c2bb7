#pragma once

#include "library/OrganizationStore.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncDisk.h"
#include "support/MemorySecretStore.h"
#include "support/site/account/SiteFixture.h"
#include "support/site/sync/WorkspaceAccess.h"

#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

namespace lumetra::test {

// Two moments of one activity each, with ids the tests name.
inline Scenario workshop()
{
    const auto withID = [](auto item, const QString &id) {
        item.fields.insert(u"id"_s, id);
        return item;
    };
    Moment opening = withID(Moment::blank(u"Ouverture"_s), u"m1"_s);
    opening.setActivities({withID(Activity::blank(), u"a1"_s)});
    Moment next = withID(Moment::blank(u"Suite"_s), u"m2"_s);
    next.setActivities({withID(Activity::blank(), u"a2"_s)});
    Scenario scenario = Scenario::blank();
    scenario.setMoments({opening, next});
    return scenario;
}

// A teacher of the double signed in as the application holds it: the session in a keyring of
// its own, the account's workspace over a store in a temporary folder, the double's clock.
class LiveAccount
{
public:
    using Clock = std::function<QDateTime()>;

    LiveAccount(SiteDouble &site, const NetworkSession &network, qint64 user, const QString &name)
        : LiveAccount(site.issuer(), network, user, name, site.issueTokens(user),
                      [&site] { return siteTime(site); })
    {
    }

    // The same account in another process of the test: the double's tokens and time handed in.
    LiveAccount(const QUrl &issuer, const NetworkSession &network, qint64 user, const QString &name,
                const std::pair<QString, QString> &issued, Clock clock)
        : m_clock(std::move(clock))
    {
        const auto &[access, refresh] = issued;
        const SiteOAuthTokens tokens{access, refresh, now().addSecs(3600), now().addDays(30),
                                     SiteOAuthConfiguration::scopes()};
        const StoredSiteSession stored{issuer, SiteUser{user, name, name + u"@example.test"_s},
                                       tokens};
        secrets.items.insert({QString::fromLatin1(SiteAccountAuth::keyringService),
                              QString::fromLatin1(SiteAccountAuth::keyringAccount)},
                             stored.encode());
        SiteAccountModel::Setup setup{
            .defaults = &settings,
            .client = SiteOAuthClient(SiteOAuthConfiguration{issuer}, network),
            .secrets = &secrets,
            .organization = &organization,
            .directory = folder.filePath(u"SiteSync"_s),
            .now = [this] { return now(); },
        };
        model = std::make_unique<SiteAccountModel>(std::move(setup));
    }

    SiteSyncWorkspace &workspace() const { return *model->workspace(); }
    QString key() const { return workspace().account().key; }

    // A record of this account in step with a design of the site (no site id when `designID` is
    // none), put first; its identity links a document to it.
    SyncDocumentIdentity hold(const Scenario &scenario, std::optional<qint64> designID,
                              std::optional<bool> readOnly = std::nullopt)
    {
        SiteSyncRecord held = record(scenario.name());
        held.local = scenario;
        if (designID) {
            held.remoteID = designID;
            held.revision = 1;
            held.base = scenario;
        }
        held.readOnly = readOnly;
        QList<SiteSyncRecord> list = workspace().records();
        list.prepend(held);
        SiteSyncWorkspaceAccess::commit(workspace(), list);
        return {held.id, key()};
    }

    QDateTime now() const { return m_clock(); }

    static QDateTime siteTime(SiteDouble &site)
    {
        const double seconds = site.command(u"time"_s).toObject().value(u"now"_s).number().value();
        return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
    }

    QTemporaryDir folder;
    QSettings settings{folder.filePath(u"settings.ini"_s), QSettings::IniFormat};
    MemorySecretStore secrets;
    OrganizationStore organization{folder.filePath(u"organization.json"_s)};
    std::unique_ptr<SiteAccountModel> model;

private:
    Clock m_clock;
};

} // namespace lumetra::test
