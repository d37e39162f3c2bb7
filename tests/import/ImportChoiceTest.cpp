/*
 * Checks how free text becomes one of the fixed option keys, and how an AIAS answer reaches an
 * activity. One table of cases goes through the choice lookup under French and then under English,
 * so a result must not depend on the active language. The second test writes twice to the same
 * activity to show that a later value replaces an earlier one.
 */
#include "import/ImportValues.h"
#include "model/Activity.h"
#include "model/L10n.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

TEST(ImportChoice, MatchesIdsLabelsOfBothLanguagesAndAliases)
{
    const struct
    {
        QString text;
        QString key;
        QString expected;
    } cases[] = {
        {u"Discussion"_s, u"type"_s, u"discuss"_s},
        {u"Classe entière"_s, u"groupMode"_s, u"whole"_s},
        {u"Présentiel"_s, u"locationMode"_s, u"onsite"_s},
        {u"Teacher present"_s, u"teachingMode"_s, u"undefined"_s},
        {u""_s, u"type"_s, u"undefined"_s},
        {u"quelque chose"_s, u"groupMode"_s, u"whole"_s},
        {u"???"_s, u"evaluationMode"_s, u"none"_s},
        {u"produire"_s, u"type"_s, u"produce"_s},
        {u"  PRODUCE "_s, u"type"_s, u"produce"_s},
        {u"Practise"_s, u"type"_s, u"practice"_s},
        {u"lire / regarder / ecouter"_s, u"type"_s, u"read"_s},
        {u"Read / Watch / Listen"_s, u"type"_s, u"read"_s},
        {u"Subgroups"_s, u"groupMode"_s, u"subgroups"_s},
        {u"sous-groupes"_s, u"groupMode"_s, u"subgroups"_s},
        {u"En autonomie"_s, u"teachingMode"_s, u"independent"_s},
        {u"Teacher-guided"_s, u"teachingMode"_s, u"guided"_s},
        {u"Asynchrone"_s, u"syncMode"_s, u"async"_s},
        {u"blended learning"_s, u"locationMode"_s, u"hybrid"_s},
        {u"Sur site"_s, u"locationMode"_s, u"location_based"_s},
        {u"Sommative"_s, u"evaluationMode"_s, u"summative"_s},
        // Any other key selects the evaluation list.
        {u"certifying"_s, u"whatever"_s, u"certificative"_s},
        // An alias of another list does not leak into this one.
        {u"Discussion"_s, u"groupMode"_s, u"whole"_s},
    };
    for (const char16_t *language : {u"fr", u"en"}) {
        L10n::Scope scope(QString::fromUtf16(language));
        for (const auto &c : cases) {
            SCOPED_TRACE(
                QString(c.key + u' ' + c.text + u' ' + QString::fromUtf16(language)).toStdString());
            EXPECT_EQ(ImportValues::choice(c.text, c.key), c.expected);
        }
    }
}

TEST(ImportChoice, AiasSetsTheActivitySelection)
{
    Activity activity = Activity::blank();
    ImportValues::aias(u"Niveau 4"_s, activity);
    EXPECT_EQ(activity.aiasSelection(), u"4"_s);
    // Reuses the activity that already holds level 4, so the check on "level" below proves that
    // the old number is cleared along with the selection.
    ImportValues::aias(u"N/A"_s, activity);
    EXPECT_EQ(activity.aiasSelection(), u"not_applicable"_s);
    EXPECT_EQ(activity.fields.value(u"aias"_s).toObject().value(u"level"_s), JSONValue());
}
