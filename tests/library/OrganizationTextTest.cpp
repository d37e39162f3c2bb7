/*
 * Pins the text rules that folder names, tags and search share: whitespace runs collapse to one
 * space, and comparison ignores case and accents. tagKey gives the form under which two spellings
 * count as one tag. matchesQuery looks for the words of a query among several texts, and
 * folderName and normalizedTags turn raw input into what is kept. Most tests are tables of input
 * and expected result.
 */
#include "library/OrganizationText.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

TEST(OrganizationText, CollapsesAndFolds)
{
    EXPECT_EQ(OrganizationText::collapsed(u"  Cycle \t 3\n\n maths  "_s), u"Cycle 3 maths"_s);
    const struct
    {
        QString a;
        QString b;
        bool same;
    } cases[] = {
        {u"Élève"_s, u"eleve"_s, true},
        {u"Français"_s, u"FRANCAIS"_s, true},
        // Precomposed and decomposed accents fold alike.
        {u"\u00e9t\u00e9"_s, u"e\u0301te\u0301"_s, true},
        {u"  Cycle   3 "_s, u"cycle 3"_s, true},
        {u"maths"_s, u"math"_s, false},
        {u"œuvre"_s, u"oeuvre"_s, false},
    };
    // Both sides go through tagKey, so a row states only whether two spellings are one tag. The
    // ligature row is false: folding drops accents but does not spell œ out as oe.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " / " + c.b.toStdString());
        EXPECT_EQ(OrganizationText::tagKey(c.a) == OrganizationText::tagKey(c.b), c.same);
    }
}

TEST(OrganizationText, MatchesEveryWordOfTheQuery)
{
    const QStringList texts{u"Séquence sur l’énergie"_s, u"Physique"_s, u"cycle 4"_s};
    const struct
    {
        QString query;
        bool matches;
    } cases[] = {
        {u""_s, true},
        {u"   "_s, true},
        {u"energie"_s, true},
        {u"ÉNERGIE   physique"_s, true},
        {u"physique cycle"_s, true},
        {u"chimie"_s, false},
        {u"energie chimie"_s, false},
        // Words may span the texts only as the joined text allows.
        {u"Physique cycle 4"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(OrganizationText::matchesQuery(c.query, texts), c.matches);
    }
    // With no texts a word finds nothing, while a blank query asks for nothing and so matches.
    EXPECT_FALSE(OrganizationText::matchesQuery(u"a"_s, {}));
}

TEST(OrganizationText, FolderNamesAreCollapsedAndCutToEightyScalars)
{
    EXPECT_EQ(OrganizationText::folderName(u"  Mes \n séquences "_s, false), u"Mes séquences"_s);
    EXPECT_EQ(OrganizationText::folderName(u"   "_s, false), QString());
    // The flag decides what a blank name becomes: empty, or the default name.
    EXPECT_EQ(OrganizationText::folderName(u"   "_s, true), u"Nouveau dossier"_s);
    // Scalars, not UTF-16 units: an emoji counts once and is never split.
    const QString emoji = u"😀"_s;
    // 90 emoji are 180 UTF-16 units; the cut leaves 80 emoji, which is 160 units.
    const QString long90 = emoji.repeated(90);
    const QString cut = OrganizationText::folderName(long90, false);
    EXPECT_EQ(cut, emoji.repeated(80));
    EXPECT_EQ(OrganizationText::folderName(u"a"_s.repeated(81), false), u"a"_s.repeated(80));
}

TEST(OrganizationText, NormalizedTagsKeepTheFirstSpelling)
{
    // Blank entries go, and a later spelling of a key already seen is dropped: "cycle 3" yields to
    // "Cycle 3" and "eco" to "Éco". The input order stays.
    EXPECT_EQ(OrganizationText::normalizedTags(
                  {u" Cycle  3 "_s, u""_s, u"cycle 3"_s, u"Éco"_s, u"eco"_s, u"  "_s, u"Maths"_s}),
              (QStringList{u"Cycle 3"_s, u"Éco"_s, u"Maths"_s}));
}
