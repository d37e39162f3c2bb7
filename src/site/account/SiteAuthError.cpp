/*
 * Turns a failure kind into the French sentence shown to the user, passed through L10n::tr. The
 * text is chosen once, at construction, and handed to the UserError base, while the kind is kept
 * beside it for callers that branch on it and for equality.
 */
#include "site/account/SiteAuthError.h"

#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

SiteAuthError::SiteAuthError(Kind kind)
    : UserError(describe(kind))
    , m_kind(kind)
{
}

// Static because the constructor calls it to build the base, before m_kind is set.
QString SiteAuthError::describe(Kind kind)
{
    switch (kind) {
    case Kind::invalidCallback:
        return L10n::tr(
            u"Le retour de connexion n’est pas valide. Recommencez depuis l’application."_s);
    case Kind::denied:
        return L10n::tr(u"La connexion au compte a été annulée."_s);
    case Kind::invalidResponse:
        return L10n::tr(u"Le site a renvoyé une réponse de connexion inattendue."_s);
    case Kind::reconnect:
        return L10n::tr(u"Votre session du site a expiré ou a été révoquée. Reconnectez-vous ; vos "
                        u"copies locales sont conservées."_s);
    case Kind::unavailable:
        return L10n::tr(u"La connexion au site est temporairement indisponible. Réessayez."_s);
    case Kind::keychain:
        return L10n::tr(u"La session du site n’a pas pu être enregistrée dans le trousseau du "
                        u"système. Réessayez avant de synchroniser."_s);
    case Kind::busy:
        return L10n::tr(u"Une opération de connexion est déjà en cours."_s);
    case Kind::identityChanged:
        return L10n::tr(u"L’identité du compte a changé pendant la connexion. Reconnectez-vous."_s);
    }
    // Reached only by a value outside the enumerators; without a default case, the compiler can
    // warn when a new kind has no text.
    return QString();
}

} // namespace lumetra
