/*
 * Gives each kind of refused folder change its translated message, fixed at construction in the
 * language then in force.
 */
#include "library/OrganizationError.h"

#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QString messageOf(OrganizationError::Kind kind)
{
    switch (kind) {
    case OrganizationError::Kind::EmptyFolderName:
        return L10n::tr(u"Saisissez un nom de dossier."_s);
    case OrganizationError::Kind::DuplicateFolderName:
        return L10n::tr(u"Un dossier porte déjà ce nom."_s);
    case OrganizationError::Kind::FolderNotFound:
        return L10n::tr(u"Dossier introuvable."_s);
    }
    return {};
}

} // namespace

// The base is initialised before m_kind, so the message must come from the parameter.
OrganizationError::OrganizationError(Kind kind)
    : UserError(messageOf(kind))
    , m_kind(kind)
{
}

} // namespace lumetra
