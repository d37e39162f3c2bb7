#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace lumetra {

class SiteAccountModel;

// What the account menu draws: its icon, the status line's icon, the badge colour and the
// status text, from the account model and whether the library is synchronising.
struct AccountState
{
    enum class Badge { accent, green, orange };

    QString symbol;
    QString menuSymbol;
    std::optional<Badge> badge;
    QString status;

    AccountState(bool syncing, const SiteAccountModel &model);
    bool operator==(const AccountState &) const = default;
};

namespace SiteAccountTexts {
// The web service's host, as the account's texts name it.
QString hostName(const SiteAccountModel &model);
// The user shown by the account controls: the session's, else the cached one's.
std::optional<QString> knownUsername(const SiteAccountModel &model);
// "Reconnecter mon compte" with a known user, else "Se connecter à Lumetra".
QString connectTitle(const SiteAccountModel &model);
} // namespace SiteAccountTexts

} // namespace lumetra
