/*
 * Maps each action on a field's text to a stable raw name and to an instruction for the model.
 * Reading a name goes through allCases() and rawValue(), so the names are written in one place
 * only. A new action must be added to the list and to both switches.
 */
#include "assistant/engine/FieldAIAction.h"

#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

const QList<FieldAIAction> &FieldAIAction::allCases()
{
    static const QList<FieldAIAction> cases{write, rephrase, shorten, clarify};
    return cases;
}

// Compares exactly with each listed action's name; unknown or empty text gives no value, and a
// case left out of allCases() could not be read back.
std::optional<FieldAIAction> FieldAIAction::fromRawValue(const QString &rawValue)
{
    for (const FieldAIAction action : allCases()) {
        if (action.rawValue() == rawValue)
            return action;
    }
    return std::nullopt;
}

QString FieldAIAction::rawValue() const
{
    switch (m_case) {
    case write:
        return u"write"_s;
    case rephrase:
        return u"rephrase"_s;
    case shorten:
        return u"shorten"_s;
    case clarify:
        return u"clarify"_s;
    }
    // Reached only for a value outside the enumeration, which a cast could produce.
    return {};
}

QString FieldAIAction::instruction() const
{
    // The language is read on each call, so a later change of interface language takes effect.
    const bool en = L10n::language() == u"en"_s;
    switch (m_case) {
    case write:
        return en ? u"Write the field content according to the teacher’s request."_s
                  : u"Rédige le contenu du champ selon la demande de l’enseignant."_s;
    case rephrase:
        return en ? u"Rephrase the existing text while preserving its meaning."_s
                  : u"Reformule le texte existant en conservant son sens."_s;
    case shorten:
        return en ? u"Shorten the existing text while keeping the essential information."_s
                  : u"Raccourcis le texte existant en conservant les informations essentielles."_s;
    case clarify:
        return en ? u"Make the existing text clearer and more concrete without inventing required "
                    "resources."_s
                  : u"Rends le texte existant plus précis et concret sans inventer de ressources "
                    "imposées."_s;
    }
    return {};
}

} // namespace lumetra
