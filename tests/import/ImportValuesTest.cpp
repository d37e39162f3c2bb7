/*
 * Pins down how single cells of text are folded, parsed and matched during an import: numbers,
 * durations, outcomes, AIAS levels, tools and schools. Most tests run a table of inputs against
 * expected values, while two compare the result with a plain reference computation on
 * pseudo-random texts. Tool and school matching reads catalogues that are installed globally, so a
 * test that depends on them installs or clears them first. Competency names are compared in folded
 * form against an alias table sorted by length, which is what makes the longest name win.
 */
#include "import/ImportValues.h"

#include "import/ImportCatalogues.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QRegularExpression>

#include <cmath>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QStringList strings(const JSONArray &array)
{
    QStringList out;
    for (const JSONValue &v : array)
        out << v.toString();
    return out;
}

// Two frameworks that both use the code "C1", so the bare code is ambiguous.
ImportCompetencyCatalogue sampleCompetencies()
{
    ImportCompetencyCatalogue c;
    // The second framework has no English label, and several competencies below lack an English
    // title or aliases, so the alias table is also built from partly empty entries.
    c.frameworks = {{u"fw-a"_s, u"Numérique"_s, u"Digital"_s}, {u"fw-b"_s, u"Langues"_s, {}}};
    c.competencies = {
        {u"a-1"_s,
         u"fw-a"_s,
         u"C1"_s,
         u"Chercher l’information"_s,
         u"Find information"_s,
         {u"recherche"_s}},
        {u"a-2"_s, u"fw-a"_s, u"K2"_s, u"Collaborer"_s, {}, {}},
        {u"b-1"_s, u"fw-b"_s, u"C1"_s, u"Comprendre"_s, u"Understand"_s, {}},
    };
    return c;
}

ImportSchoolCatalogue sampleSchools()
{
    ImportSchoolCatalogue s;
    s.systems = {{u"fr"_s, {{u"fr"_s, u"France"_s}, {u"en"_s, u"France"_s}}},
                 {u"ch-vd"_s, {{u"fr"_s, u"Suisse – Vaud"_s}, {u"en"_s, u"Switzerland – Vaud"_s}}}};
    // Levels exist for "fr" only. Looking up a level under "ch-vd" therefore has to fall back to
    // the text itself.
    s.levels[u"fr"_s] = {{u"cm2"_s, {{u"fr"_s, u"CM2"_s}}},
                         {u"seconde"_s, {{u"fr"_s, u"Seconde"_s}, {u"en"_s, u"10th grade"_s}}}};
    return s;
}

// Installs the sample catalogues for the lifetime of a block. The destructor also runs when an
// ASSERT leaves the test early, so the samples do not leak into later tests. It leaves no
// catalogue at all rather than bringing back the one that was there before.
class CatalogueScope
{
public:
    CatalogueScope() { ImportCatalogues::install(sampleCompetencies(), sampleSchools()); }
    ~CatalogueScope() { ImportCatalogues::install(std::nullopt, std::nullopt); }
};

} // namespace

TEST(ImportValues, TokenFoldsCaseAccentsApostrophesAndSpaces)
{
    // Covers a no-break space next to a tab, an accent stored as a separate combining mark, and a
    // text made of one narrow no-break space, which folds to nothing. The degree sign is no accent
    // and stays.
    const std::pair<QString, QString> cases[] = {
        {u"  Classe   Entière "_s, u"classe entiere"_s},
        {u"N° D’ACTIVITÉ"_s, u"n° d'activite"_s},
        {u"Présence\u00A0de\tl’enseignant"_s, u"presence de l'enseignant"_s},
        {u"e\u0301le\u0300ve"_s, u"eleve"_s},
        {u"\u202F"_s, u""_s},
        {u"Mixed ASCII  Case"_s, u"mixed ascii case"_s},
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(ImportValues::token(input), expected);
    }
}

TEST(ImportValues, LongTextsFoldAsOneWhole)
{
    // Folded piece by piece, a long text must read as if decomposed at once, even where marks
    // of a piece's end and the next piece's start would be reordered together.
    const QStringList pool{u"e"_s,      u"É"_s,          u"\u0301"_s, u"\u0323"_s, u"\u0F73"_s,
                           u"\u0F71"_s, u"한"_s,         u"ῷ"_s,      u" "_s,      u"\t"_s,
                           u"’"_s,      u"\U0001D15E"_s, u"ǅ"_s,      u"x"_s};
    // The reference decomposes the complete text in one go, drops the nonspacing marks, then folds
    // case and collapses spaces. Decomposition sorts neighbouring marks: U+0301 followed by U+0323
    // comes out as U+0323, U+0301, so cutting a text between two marks could change the order.
    const auto whole = [](const QString &text) {
        QString bare;
        for (QChar c : text.normalized(QString::NormalizationForm_D)) {
            if (c.category() != QChar::Mark_NonSpacing)
                bare.append(c == u'\u2019' ? QChar(u'\'') : c);
        }
        return bare.toCaseFolded().simplified();
    };
    // A fixed seed gives the same 200 texts on each run, so the round number in the trace is
    // enough to reproduce a failure.
    quint64 state = 3;
    for (int round = 0; round < 200; ++round) {
        QString text;
        for (int n = 0; n < 300; ++n) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // Uses the high bits of the state, because the low bits of a generator that wraps at a
            // power of two repeat after short periods.
            text += pool[qsizetype((state >> 33) % quint64(pool.size()))];
        }
        SCOPED_TRACE(round);
        ASSERT_EQ(ImportValues::token(text), whole(text));
    }
}

TEST(ImportValues, NumbersAreDecimalLiteralsOnly)
{
    // The whole text has to be the literal: a space on either side, a decimal comma or full-width
    // digits give no value. "1e999" is well formed but too large for a double, so it gives none
    // either.
    const std::pair<QString, std::optional<double>> cases[] = {
        {u"90"_s, 90.0},      {u"-2.5"_s, -2.5}, {u"+3"_s, 3.0},    {u"1e3"_s, 1000.0},
        {u".5"_s, 0.5},       {u"5."_s, 5.0},    {u"90.0"_s, 90.0}, {u""_s, {}},
        {u" 90"_s, {}},       {u"90 "_s, {}},    {u"7,5"_s, {}},    {u"inf"_s, {}},
        {u"-infinity"_s, {}}, {u"nan"_s, {}},    {u"0x1A"_s, {}},   {u"0x1p3"_s, {}},
        {u"1e999"_s, {}},     {u"e5"_s, {}},     {u"1e"_s, {}},     {u"."_s, {}},
        {u"１２"_s, {}},
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(ImportValues::number(input), expected);
    }
}

TEST(ImportValues, TextOfJSONValues)
{
    // Whole numbers keep a ".0", so 30 reads "30.0". The duration and learning time parsers are
    // tested with that form too ("45.0", "450.0 min"). Null and arrays become empty text.
    const std::pair<JSONValue, QString> cases[] = {
        {JSONValue(30), u"30.0"_s},         {JSONValue(2.5), u"2.5"_s},
        {JSONValue(100000), u"100000.0"_s}, {JSONValue(0), u"0.0"_s},
        {JSONValue(1e20), u"1e+20"_s},      {JSONValue(true), u"true"_s},
        {JSONValue(false), u"false"_s},     {JSONValue(), u""_s},
        {JSONValue(u"x"_s), u"x"_s},        {JSONValue(JSONArray{1}), u""_s},
    };
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(ImportValues::text(value), expected);
    }
}

TEST(ImportValues, Durations)
{
    // The refusal message compared below is French, so the language must be set before the first
    // call.
    L10n::Scope fr(u"fr"_s);
    // An empty cell or a lone dash means the default of 10 minutes. A decimal comma is accepted
    // here although the plain number parser refuses "7,5".
    const std::pair<QString, double> accepted[] = {
        {u""_s, 10},
        {u" - "_s, 10},
        {u"45"_s, 45},
        {u"45 min"_s, 45},
        {u"45,5 minutes"_s, 45.5},
        {u"45MIN"_s, 45},
        {u"45 minute"_s, 45},
        {u"100000"_s, 100000},
        {u"45.0"_s, 45},
    };
    for (const auto &[input, minutes] : accepted) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(ImportValues::duration(input), minutes);
    }
    // The value must be above 0 and at most 100000: "100000.5" is already too much. Units other
    // than min, minute and minutes are refused, even the close "mins".
    for (const QString &input : {u"1 h"_s, u"45 mins"_s, u"0"_s, u"100001"_s, u"100000.5"_s,
                                 u"abc"_s, u"-5"_s, u" 0,0 "_s}) {
        SCOPED_TRACE(input.toStdString());
        try {
            ImportValues::duration(input);
            ADD_FAILURE() << "accepted";
        } catch (const ScenarioError &error) {
            // The message quotes the input untouched, including the outer spaces of " 0,0 ".
            EXPECT_EQ(error.message(), u"Durée d’activité invalide : « "_s + input +
                                           u" ». Indiquez un nombre positif de minutes."_s);
        }
    }
}

TEST(ImportValues, LearningTimeWritesAllThreeKeys)
{
    const struct
    {
        QString text;
        double days, hours, minutes;
    } cases[] = {
        {u"2 jours et 3 h"_s, 2, 3, 0},
        {u"1,5 h"_s, 0, 1.5, 0},
        {u"90"_s, 0, 0, 90},
        {u""_s, 0, 0, 0},
        {u"3 h"_s, 0, 3, 0},
        {u"450.0 min"_s, 0, 0, 450},
        {u"1 day 2 hours 5 minutes"_s, 1, 2, 5},
        {u"2 Jours"_s, 2, 0, 0},
        {u"inf"_s, 0, 0, 0},
        {u"0x10"_s, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Starts with a stale value of 7 minutes. For "3 h" the result must be 0 minutes, so units
        // that the text does not name are reset and not left alone.
        JSONObject meta{{u"learningMinutes"_s, 7}};
        ImportValues::learningTime(c.text, meta);
        EXPECT_EQ(meta.value(u"learningDays"_s), JSONValue(c.days));
        EXPECT_EQ(meta.value(u"learningHours"_s), JSONValue(c.hours));
        EXPECT_EQ(meta.value(u"learningMinutes"_s), JSONValue(c.minutes));
    }
}

TEST(ImportValues, Outcomes)
{
    const struct
    {
        QString text;
        QList<std::pair<QString, QString>> expected; // verb, text
    } cases[] = {
        {u"- Analyser : les sources ; Comparer"_s,
         {{u"Analyser"_s, u"les sources"_s}, {u""_s, u"Comparer"_s}}},
        {u"• Décrire"_s, {{u""_s, u"Décrire"_s}}},
        {u"a | b ; c"_s, {{u""_s, u"a"_s}, {u""_s, u"b"_s}, {u""_s, u"c"_s}}},
        {u"-"_s, {}},
        {u"\n\n"_s, {}},
        {u"x:y:z\n- : w"_s, {{u"x"_s, u"y:z"_s}, {u""_s, u"w"_s}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const JSONArray records = ImportValues::outcomes(c.text);
        // Must stop the test on a mismatch, since the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(records.size(), c.expected.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            const JSONObject r = records[i].toObject();
            EXPECT_EQ(r.value(u"verb"_s).toString(), c.expected[i].first);
            EXPECT_EQ(r.value(u"text"_s).toString(), c.expected[i].second);
            EXPECT_EQ(r.value(u"category"_s), JSONValue(u""_s));
            EXPECT_EQ(r.value(u"categoryLabel"_s), JSONValue(u""_s));
            // 36 characters is the length of a UUID written with hyphens and without braces.
            EXPECT_EQ(r.value(u"id"_s).toString().size(), 36);
        }
    }
    // Equal content must still get different ids, so an id cannot be derived from the verb and
    // text.
    EXPECT_NE(ImportValues::outcome(u"a"_s, u""_s).value(u"id"_s),
              ImportValues::outcome(u"a"_s, u""_s).value(u"id"_s));
}

TEST(ImportValues, AiasSelection)
{
    // A digit counts only when it stands alone and names a level: "12" is not read as 1 or 2, and
    // "6" is out of range. Both end as "undecided", as does empty text.
    const std::pair<QString, QString> cases[] = {
        {u"Niveau 4"_s, u"4"_s},
        {u"12"_s, u"undecided"_s},
        {u"N/A"_s, u"not_applicable"_s},
        {u"non-applicable"_s, u"undecided"_s},
        {u"Non pertinent"_s, u"not_applicable"_s},
        {u"3 · AIAS"_s, u"3"_s},
        {u"AIAS : 2"_s, u"2"_s},
        {u"6"_s, u"undecided"_s},
        {u""_s, u"undecided"_s},
        {u"not_applicable"_s, u"not_applicable"_s},
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(ImportValues::aiasSelection(input), expected);
    }
}

TEST(ImportValues, CapturesCompileAtEachCall)
{
    // Matching ignores case and may start anywhere in the text. The result holds the groups
    // without the full match, and a group that took no part stays as an empty string so that
    // positions hold. An empty list means a match without groups, whereas a missing value means no
    // match or a pattern that does not compile.
    EXPECT_EQ(ImportValues::captures(u"(a)(x)?"_s, u"A"_s), QStringList({u"A"_s, u""_s}));
    EXPECT_EQ(ImportValues::captures(u"b"_s, u"abc"_s), QStringList());
    EXPECT_EQ(ImportValues::captures(u"z"_s, u"abc"_s), std::nullopt);
    EXPECT_EQ(ImportValues::captures(u"(unclosed"_s, u"unclosed"_s), std::nullopt);
}

TEST(ImportValues, CompetencyAliasesDropAmbiguousNamesAndSortLongestFirst)
{
    const auto table = ImportCatalogues::buildAliases(sampleCompetencies());
    auto find = [&](const QString &label) -> QString {
        for (const auto &a : table) {
            if (a.label == label)
                return a.id;
        }
        return u"<none>"_s;
    };
    // Both frameworks use "C1", so the bare code names neither competency. Put behind its
    // framework's label it is unique again and resolves.
    EXPECT_EQ(find(u"c1"_s), u"<none>"_s);
    EXPECT_EQ(find(u"numerique c1"_s), u"a-1"_s);
    EXPECT_EQ(find(u"langues \u00B7 c1"_s), u"b-1"_s);
    EXPECT_EQ(find(u"c1. chercher l'information"_s), u"a-1"_s);
    EXPECT_EQ(find(u"k2"_s), u"a-2"_s);
    EXPECT_EQ(find(u"recherche"_s), u"a-1"_s);
    // The order matters to a scan that stops at its first hit: with "lire" before "lire, ecrire",
    // the longer name could never be found.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_GE(table[i - 1].label.size(), table[i].label.size());
}

TEST(ImportValues, ToolsSplitAtSemicolonsAndBarsOnly)
{
    CatalogueScope catalogues;
    // A piece between semicolons or bars becomes ids only if all of its comma-separated names are
    // known. "K2, tableau" therefore stays one text, although "K2" alone would match, and the
    // ambiguous "C1" stays text too.
    const std::pair<QString, QStringList> cases[] = {
        {u"K2, Numérique C1 ; tableau blanc"_s, {u"a-2"_s, u"a-1"_s, u"tableau blanc"_s}},
        {u"K2, tableau"_s, {u"K2, tableau"_s}},
        {u"C1"_s, {u"C1"_s}},
        {u"Find information | Understand"_s, {u"a-1"_s, u"b-1"_s}},
        {u" - ; ;"_s, {}},
        {u"Collaborer,"_s, {u"a-2"_s}},
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(strings(ImportValues::tools(input)), expected);
    }
}

namespace {

// The matching rule read plainly: a scan of the whole table, longest labels first, per name.
QStringList toolsByScan(const QString &text, const std::vector<CompetencyAlias> &table)
{
    QStringList result;
    const QStringView whole = QStringView(text).trimmed();
    if (whole.isEmpty() || whole == u"-")
        return result;
    for (const QString &piece : text.split(QRegularExpression(u"[;|]"_s))) {
        const QString p = ImportValues::cleaned(piece);
        if (p.isEmpty())
            continue;
        QString n = ImportValues::token(p);
        QStringList ids;
        while (!n.isEmpty()) {
            const CompetencyAlias *found = nullptr;
            for (const CompetencyAlias &alias : table) {
                // The name must end where the label ends or at a comma, so a label that is merely
                // the start of a longer word does not match.
                if (n == alias.label || n.startsWith(alias.label + u',')) {
                    found = &alias;
                    break;
                }
            }
            // Leaves the unmatched remainder in n, which is how the code after the loop knows that
            // the piece was not fully recognised.
            if (!found)
                break;
            ids << found->id;
            QString rest = n.mid(found->label.size());
            while (!rest.isEmpty() && (rest.front() == u',' || rest.front() == u' '))
                rest.remove(0, 1);
            while (!rest.isEmpty() && (rest.back() == u',' || rest.back() == u' '))
                rest.chop(1);
            n = ImportValues::cleaned(rest);
        }
        // All or nothing: ids collected before an unknown name are dropped, and the piece goes in
        // as it was typed, not in folded form.
        if (n.isEmpty())
            result += ids;
        else
            result << p;
    }
    return result;
}

} // namespace

TEST(ImportValues, IndexedToolsMatchTheTableScanOnRandomCells)
{
    // Labels that hold commas, and labels that begin longer ones, are where an index can go
    // wrong.
    ImportCompetencyCatalogue c;
    c.frameworks = {{u"fw"_s, u"Cadre"_s, {}}};
    // With these aliases "a,b" is one name and gives "r", but "a, b" has a space after the comma
    // and gives "w" and then "s".
    c.competencies = {
        {u"r"_s, u"fw"_s, u"R1"_s, u"Lire"_s, {}, {u"Lire, écrire"_s, u"a,b"_s}},
        {u"w"_s, u"fw"_s, u"W1"_s, u"Écrire"_s, u"Write"_s, {u"a"_s}},
        {u"s"_s, u"fw"_s, u"S1"_s, u"Lire, écrire, compter"_s, {}, {u"b"_s}},
    };
    ImportCatalogues::install(c, std::nullopt);
    // The reference scans a table built from the very catalogue that is installed, so a difference
    // can only come from the way of searching.
    const auto table = ImportCatalogues::buildAliases(c);
    const QStringList names{
        u"lire"_s, u"Lire, ÉCRIRE"_s, u"écrire"_s,  u"a"_s, u"a,b"_s, u"b"_s,
        u"R1"_s,   u"Cadre W1"_s,     u"inconnu"_s, u"-"_s, u""_s,    u"lire, écrire, compter"_s};
    // A plain space does not separate names, so it joins two known names into an unknown one. The
    // doubled comma checks that empty names between commas are skipped.
    const QStringList separators{u","_s, u", "_s, u" , "_s, u",,"_s, u";"_s, u" | "_s, u" "_s};
    quint64 state = 7;
    const auto below = [&state](qsizetype n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return qsizetype((state >> 33) % quint64(n));
    };
    for (int round = 0; round < 2000; ++round) {
        QString cell = names[below(names.size())];
        // Adds up to five more names, so a cell holds between one and six.
        for (qsizetype n = below(6); n > 0; --n)
            cell += separators[below(separators.size())] + names[below(names.size())];
        SCOPED_TRACE(cell.toStdString());
        ASSERT_EQ(strings(ImportValues::tools(cell)), toolsByScan(cell, table));
    }
    ImportCatalogues::install(std::nullopt, std::nullopt);
}

// Once quadratic: each name copied the rest of the list.
TEST(ImportValues, ALongListOfCompetenciesBecomesTheirIds)
{
    CatalogueScope catalogues;
    QString cell;
    const int names = 200'000;
    for (int i = 0; i < names; ++i)
        cell += i % 2 ? u"K2, "_s : u"Numérique C1,"_s;
    const JSONArray ids = ImportValues::tools(cell);
    // Repeated names are not merged: two distinct competencies yield 200,000 ids, in the order of
    // the text.
    ASSERT_EQ(ids.size(), names);
    EXPECT_EQ(ids.at(0).toString(), u"a-1"_s);
    EXPECT_EQ(ids.at(1).toString(), u"a-2"_s);
}

TEST(ImportValues, ToolsWithoutCatalogueAreNames)
{
    // Clears explicitly, because the installed catalogue outlives a test and another one may have
    // left its own.
    ImportCatalogues::install(std::nullopt, std::nullopt);
    EXPECT_EQ(strings(ImportValues::tools(u"K2 | x"_s)), QStringList({u"K2"_s, u"x"_s}));
}

TEST(ImportValues, SchoolMatchesValuesAndLabels)
{
    {
        // The inner block ends the catalogue's life before the last check, which needs none
        // installed.
        CatalogueScope catalogues;
        const struct
        {
            QString text;
            std::optional<QString> system;
            QString expected;
        } cases[] = {
            {u"suisse – vaud"_s, {}, u"ch-vd"_s},     {u"FR"_s, {}, u"fr"_s},
            {u" Belgique "_s, {}, u"Belgique"_s},     {u"-"_s, {}, u""_s},
            {u"10th Grade"_s, u"fr"_s, u"seconde"_s}, {u"cm2"_s, u"fr"_s, u"cm2"_s},
            {u" CM2 "_s, u"ch-vd"_s, u"CM2"_s},       {u"Seconde"_s, u"unknown"_s, u"Seconde"_s},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.text.toStdString());
            EXPECT_EQ(ImportValues::school(c.text, c.system), c.expected);
        }
    }
    // Without a catalogue the text comes back as it was.
    EXPECT_EQ(ImportValues::school(u" France "_s, std::nullopt), u" France "_s);
}

TEST(ImportCatalogues, BuiltInCataloguesServeUntilOthersAreInstalled)
{
    ImportCatalogues::installBuiltIn();
    // This title contains a comma of its own and has to match as a whole, not be cut there into
    // separate names.
    const JSONArray tools = ImportValues::tools(
        u"Naviguer, rechercher et filtrer des données, des informations et des contenus numériques"_s);
    ASSERT_FALSE(tools.isEmpty());
    EXPECT_EQ(tools.at(0).toString(), u"digcomp-1.1"_s);
    EXPECT_EQ(ImportValues::school(u"France"_s, std::nullopt), u"fr"_s);
    // Installing nothing also removes the built-in catalogues. The alias table can still be
    // dereferenced afterwards and is empty.
    ImportCatalogues::install(std::nullopt, std::nullopt);
    EXPECT_TRUE(ImportCatalogues::competencyAliases()->empty());
    // Puts the built-in catalogues back for whatever runs next in the same process.
    ImportCatalogues::installBuiltIn();
}
