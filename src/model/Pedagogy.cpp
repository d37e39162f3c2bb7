/*
 * Builds the choice lists for coded activity fields in French and English, pairing each stored
 * code with a translated label. Each language's set is constructed on first request and then
 * shared by reference, so switching language selects another set instead of relabelling one.
 * Lookups go from code to label.
 */
#include "model/Pedagogy.h"

#include "model/JSONValue.h"
#include "model/L10n.h"

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra::Pedagogy {

namespace {

using Entry = std::pair<const char16_t *, const char16_t *>;

// Labels are translated here, once, so the wanted language must already be in force when this is
// called.
QList<Choice> choices(std::initializer_list<Entry> entries)
{
    QList<Choice> list;
    list.reserve(qsizetype(entries.size()));
    for (const auto &[code, french] : entries)
        list.append({QString::fromUtf16(code), L10n::tr(QString::fromUtf16(french))});
    return list;
}

} // namespace

Lists::Lists(const QString &language)
{
    // Must be a named local declared before the lists: it has to stay alive while they are
    // translated.
    const L10n::Scope scope(language);
    // Order matters beyond display: Moment::dominantType() breaks ties by position in this list,
    // so moving an entry can change its result.
    type = choices({
        {u"undefined", u"À définir"},
        {u"read", u"Lire / Regarder / Écouter"},
        {u"investigate", u"Investiguer"},
        {u"practice", u"Pratiquer"},
        {u"produce", u"Produire"},
        {u"discuss", u"Discuter"},
        {u"collaborate", u"Collaborer"},
    });
    groupMode = choices({
        {u"whole", u"Groupe entier"},
        {u"subgroups", u"Sous-groupes"},
        {u"individual", u"Individuel"},
    });
    teachingMode = choices({
        {u"undefined", u"À définir"},
        {u"directed", u"Dirigé"},
        {u"guided", u"Guidé"},
        {u"supported", u"Accompagné"},
        {u"independent", u"En autonomie"},
    });
    syncMode = choices({
        {u"sync", u"Synchrone"},
        {u"async", u"Asynchrone"},
    });
    locationMode = choices({
        {u"onsite", u"En classe"},
        {u"location_based", u"Sur site"},
        {u"online", u"En ligne"},
        {u"hybrid", u"Hybride"},
        {u"other", u"Autre"},
    });
    evaluationMode = choices({
        {u"none", u"Aucune"},
        {u"diagnostic", u"Diagnostique"},
        {u"formative", u"Formative"},
        {u"summative", u"Sommative"},
        {u"certificative", u"Certificative"},
    });
}

const Lists &french()
{
    // Initialisation of a local static is thread-safe, and the returned reference stays valid
    // while the program runs.
    static const Lists lists(u"fr"_s);
    return lists;
}

const Lists &english()
{
    static const Lists lists(u"en"_s);
    return lists;
}

// Any language other than "en" gets the French lists.
const Lists &current() { return L10n::language() == u"en"_s ? english() : french(); }

QString label(const QString &code, const QList<Choice> &list)
{
    for (const Choice &choice : list) {
        // Canonical comparison lets a code match even if its Unicode characters are composed
        // differently.
        if (canonicallyEqual(choice.id, code))
            return choice.label;
    }
    return code;
}

} // namespace lumetra::Pedagogy
