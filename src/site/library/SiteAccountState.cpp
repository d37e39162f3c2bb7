/*
 * Reduces the account model and the library's syncing flag to icons, a badge and a status text,
 * worked out once at construction. The cases form a chain in which the first match wins, so their
 * order sets the priority: no known user, activity, failures, connected, disconnected. The text
 * helpers below supply the user and host that the chain relies on.
 */
#include "site/library/SiteAccountState.h"

#include "model/L10n.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncFailures.h"
#include "site/sync/SiteSyncWorkspace.h"

using namespace Qt::StringLiterals;

namespace lumetra {

AccountState::AccountState(bool syncing, const SiteAccountModel &model)
{
    const bool connected = model.auth().connected();
    // Either an account action or a library synchronisation is enough to show activity.
    const bool active = model.action() != SiteAccountModel::Action::idle || syncing;
    // Without a known user the badge stays empty, even while an action is running.
    if (!SiteAccountTexts::knownUsername(model)) {
        symbol = menuSymbol = u"person.crop.circle"_s;
        status = L10n::tr(u"Non connecté"_s);
    } else if (connected && active) {
        // Tested before the failures, so a retry shows as activity and the warning returns only if
        // failures remain afterwards.
        symbol = u"person.crop.circle.badge.clock"_s;
        menuSymbol = u"arrow.triangle.2.circlepath"_s;
        badge = Badge::accent;
        status = L10n::tr(u"Synchronisation en cours…"_s);
    } else if (connected && model.workspace() && model.workspace()->failures().failing()) {
        // Connected is not synchronised: the last attempt of some unsent work failed.
        symbol = u"person.crop.circle.badge.exclamationmark"_s;
        menuSymbol = u"exclamationmark.triangle"_s;
        badge = Badge::orange;
        status = L10n::fmt(u"Connecté à %@ · modifications non envoyées"_s,
                           SiteAccountTexts::hostName(model));
    } else if (connected) {
        symbol = u"person.crop.circle.badge.checkmark"_s;
        menuSymbol = u"checkmark.circle"_s;
        badge = Badge::green;
        status = L10n::fmt(u"Connecté à %@ · synchronisé"_s, SiteAccountTexts::hostName(model));
    } else {
        // A user is known but the session is not connected; the syncing flag makes no difference
        // here.
        symbol = u"person.crop.circle.badge.exclamationmark"_s;
        menuSymbol = u"exclamationmark.triangle"_s;
        badge = Badge::orange;
        status = L10n::tr(u"Session déconnectée · copies locales disponibles"_s);
    }
}

namespace SiteAccountTexts {

QString hostName(const SiteAccountModel &model)
{
    return model.auth().client().configuration().issuer.host();
}

std::optional<QString> knownUsername(const SiteAccountModel &model)
{
    // The session's user wins over the cached one. The cached name keeps a disconnected account
    // from being shown as never connected.
    if (const std::optional<SiteUser> &user = model.auth().user())
        return user->username;
    if (const std::optional<SiteUser> &cached = model.cachedUser())
        return cached->username;
    return std::nullopt;
}

QString connectTitle(const SiteAccountModel &model)
{
    return knownUsername(model) ? L10n::tr(u"Reconnecter mon compte"_s)
                                : L10n::tr(u"Se connecter à Lumetra"_s);
}

} // namespace SiteAccountTexts

} // namespace lumetra
