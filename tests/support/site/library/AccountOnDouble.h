/*
 * Sets up a site account model against the service double, with its files under one temporary
 * directory. SetUp prepares the user and save folder; account() then stores a session in the
 * memory keyring and builds the model over it. Times come from the double's clock, so token expiry
 * is measured as the service sees it.
 */
#pragma once

#include "library/OrganizationStore.h"
#include "model/ScenarioFolder.h"
#include "site/sync/SiteAccountModel.h"
#include "support/MemorySecretStore.h"
#include "support/site/account/SiteFixture.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace lumetra::test {

// The account model of "ana" on the web service's double, over a save folder of its own.
class AccountOnDouble : public SiteFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it resets the double and creates the user whose id account() needs.
        SiteFixture::SetUp();
        QDir().mkpath(folder());
        ScenarioFolder::remember(folder());
    }

    QString folder() const { return root.filePath(QStringLiteral("Scénarios")); }

    QDateTime now()
    {
        // The double reports seconds, possibly with a fraction: 1.5 becomes 1500 ms.
        const double seconds =
            site.command(QStringLiteral("time")).toObject().value(u"now"_s).number().value();
        return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
    }

    // Connected at once through the session the keyring still holds; `live` false leaves only
    // the identity of an earlier launch, signed out.
    SiteAccountModel &account(bool live = true)
    {
        const auto [access, refresh] = site.issueTokens(ana);
        const SiteUser user{ana, u"ana"_s, u"ana@example.test"_s};
        std::optional<SiteOAuthTokens> tokens;
        // Without tokens the stored session still names the user. With them, access lasts 900
        // seconds and refresh 30 days from now.
        if (live)
            tokens = SiteOAuthTokens{access, refresh, now().addSecs(900), now().addDays(30),
                                     SiteOAuthConfiguration::scopes()};
        secrets.items.insert({QString::fromLatin1(SiteAccountAuth::keyringService),
                              QString::fromLatin1(SiteAccountAuth::keyringAccount)},
                             StoredSiteSession{site.issuer(), user, tokens}.encode());
        // A second call replaces the model, so references returned earlier must no longer be used.
        model = std::make_unique<SiteAccountModel>(SiteAccountModel::Setup{
            .defaults = &settings,
            .client = SiteOAuthClient(configuration(), session),
            .secrets = &secrets,
            .organization = &organization,
            .directory = root.filePath(u"Sync"_s),
            .now = [this] { return now(); },
        });
        return *model;
    }

    // Declared first because the paths below derive from it; the model comes last and is destroyed
    // before the stores it points to.
    QTemporaryDir root;
    QSettings settings{root.filePath(u"settings.ini"_s), QSettings::IniFormat};
    MemorySecretStore secrets;
    OrganizationStore organization{root.filePath(u"organization.json"_s)};
    std::unique_ptr<SiteAccountModel> model;
};

} // namespace lumetra::test
