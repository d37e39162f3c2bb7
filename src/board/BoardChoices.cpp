/*
 * Picks the pedagogy list for a field key, from the English set when the interface language is
 * "en" and from the French set for any other; the language is read on every call.
 */
#include "board/BoardChoices.h"

#include "model/L10n.h"
#include "model/Pedagogy.h"

using namespace Qt::StringLiterals;

namespace lumetra {

const QList<Choice> &boardChoices(const QString &key)
{
    const Pedagogy::Lists &lists =
        L10n::language() == u"en"_s ? Pedagogy::english() : Pedagogy::french();
    if (key == u"groupMode"_s)
        return lists.groupMode;
    if (key == u"teachingMode"_s)
        return lists.teachingMode;
    if (key == u"syncMode"_s)
        return lists.syncMode;
    if (key == u"locationMode"_s)
        return lists.locationMode;
    if (key == u"evaluationMode"_s)
        return lists.evaluationMode;
    return lists.type;
}

} // namespace lumetra
