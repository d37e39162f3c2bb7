/*
 * Turns each kind of sync failure into an exception that already carries its finished, translated
 * sentence. Construction from a kind alone goes through describe() for that sentence, while
 * rejected() bypasses it and uses the service's words for both the message and text(). Both paths
 * meet in the private constructor, which hands the message to UserError and keeps the kind and the
 * raw text for callers that compare errors.
 */
#include "site/account/SiteSyncError.h"

#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

// The text stays empty here, so two errors of the same kind made this way compare equal.
SiteSyncError::SiteSyncError(Kind kind)
    : SiteSyncError(kind, QString(), describe(kind))
{
}

SiteSyncError::SiteSyncError(Kind kind, const QString &text, const QString &message)
    : UserError(message)
    , m_kind(kind)
    , m_text(text)
{
}

SiteSyncError SiteSyncError::rejected(const QString &text)
{
    // Shown as the service wrote it: never looked up, never used as a format.
    return SiteSyncError(Kind::rejected, text, text);
}

QString SiteSyncError::describe(Kind kind)
{
    // Without a default branch, a compiler that warns about unhandled enumerators can point here
    // when a kind is added.
    switch (kind) {
    // Falls to the empty string at the end, because this kind has no fixed sentence.
    case Kind::rejected:
        break;
    case Kind::unavailable:
        return L10n::tr(u"La connexion au site est temporairement indisponible. Réessayez."_s);
    case Kind::unauthorized:
        return L10n::tr(
            u"Votre session a expiré. Reconnectez votre compte avant de synchroniser."_s);
    case Kind::forbidden:
        // The place is translated by itself and passed as the argument for %@, so a translation of
        // the sentence has to keep that placeholder.
        return L10n::fmt(u"Votre compte n’autorise pas cette opération. Vos changements restent "
                         u"sur %@."_s,
                         L10n::tr(u"cet ordinateur"_s));
    case Kind::conflict:
        return L10n::tr(
            u"Le scénario a aussi été modifié sur le site. Vos changements sont conservés."_s);
    case Kind::missing:
        return L10n::tr(u"Ce scénario n’est plus disponible sur le site. Votre copie locale est "
                        u"conservée."_s);
    case Kind::invalidResponse:
        return L10n::tr(u"Le site a renvoyé une réponse inattendue. Votre copie locale est "
                        u"conservée."_s);
    case Kind::wrongAccount:
        return L10n::tr(u"Ce document est associé à un autre compte. Ouvrez ce compte pour le "
                        u"synchroniser."_s);
    case Kind::busy:
        return L10n::tr(u"Une synchronisation est déjà en cours."_s);
    case Kind::localChanged:
        return L10n::tr(u"Une autre fenêtre a modifié la copie locale. Enregistrez votre document "
                        u"avant de poursuivre."_s);
    case Kind::changedBeforeDeletion:
        return L10n::tr(u"Ce scénario a été modifié sur le site depuis la dernière "
                        u"synchronisation. Il n’a pas été supprimé : synchronisez-le pour voir ces "
                        u"changements, puis supprimez-le si vous le souhaitez."_s);
    case Kind::deletionUnavailable:
        return L10n::tr(u"Le site ne permet pas encore de supprimer un scénario depuis l’app. "
                        u"Rien n’a été supprimé."_s);
    case Kind::collaborationUnavailable:
        return L10n::tr(u"Le partage n’est pas encore disponible sur le site. Réessayez après sa "
                        u"mise à jour."_s);
    case Kind::organizationUnavailable:
        return L10n::tr(
            u"La synchronisation du classement n’est pas encore disponible sur le site."_s);
    }
    return QString();
}

} // namespace lumetra
