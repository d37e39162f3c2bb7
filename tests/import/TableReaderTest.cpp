/*
 * Checks how rows of cells become a Scenario: which headers are recognised, which tables are
 * refused and with what message, how rows are grouped and sorted, and how the size in bytes is
 * counted during the build. Literal tables go through table(), which hands the reader a complete
 * list of rows. The two size tests pull rows through a callback instead, so that a bound can stop
 * the reading midway. Tests that compare messages or default titles hold an L10n::Scope, because
 * those texts follow the current language.
 */
#include "formats/ScenarioTableColumns.h"
#include "import/ScenarioImporter.h"
#include "import/ScenarioTableReader.h"
#include "model/L10n.h"
#include "support/import/ImportChecks.h"

#include <QFile>

#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

using Rows = ScenarioTableReader::Rows;

Scenario table(const Rows &rows) { return ScenarioTableReader::scenario(rows); }

// Keeps the moment's own order, which lets the sorting tests compare whole lists.
QStringList activityTitles(const Moment &moment)
{
    QStringList out;
    for (const Activity &a : moment.activities())
        out << a[u"title"_s];
    return out;
}

QByteArray fixture(const QString &name)
{
    // LUMETRA_FIXTURES has to expand to a string literal, since it is joined to the next one at
    // compile time.
    QFile f(QStringLiteral(LUMETRA_FIXTURES "/import/") + name);
    // A function that returns a value cannot use ASSERT_TRUE. When the file does not open, the
    // failure is recorded and the caller goes on with empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

} // namespace

TEST(TableReader, KeysAreTheThirtyFourColumns)
{
    // Order counts as much as number here: ActivityCellsGoThroughTheTolerantReaders fills its row
    // by position in this list.
    ASSERT_EQ(ScenarioTableColumns::keys().size(), 34);
    EXPECT_EQ(ScenarioTableColumns::keys().front(), u"session_index"_s);
    EXPECT_EQ(ScenarioTableColumns::keys().back(), u"design_sliders"_s);
}

TEST(TableReader, RefusalsCarryTheirMessages)
{
    L10n::Scope fr(u"fr"_s);
    const QStringList header{u"session_index"_s, u"session_title"_s, u"duration_minutes"_s};
    // A cell holding just a dash counts as blank. When the rest of the row is blank too, the
    // record is skipped; with a title beside it, the session number is missing and the table is
    // refused. The message about a repeated column quotes the second spelling as it was written,
    // with both its spaces, although it was matched to session_index after folding.
    const std::pair<Rows, QString> cases[] = {
        {{}, u"Le tableau est vide."_s},
        {{{u"session_index"_s, u"N°  DE SEANCE"_s}},
         u"La colonne « N°  DE SEANCE » apparaît plusieurs fois."_s},
        {{{u"session_index"_s, u"Activity title"_s}},
         u"Le tableau doit contenir les colonnes « N° de séance » et « Titre de la séance »."_s},
        {{header, {u" - "_s, u""_s}, {u" "_s}}, u"Le tableau ne contient aucune séance."_s},
        {{header}, u"Le tableau ne contient aucune séance."_s},
        // The skipped record does not count: the faulty row is line 2.
        {{header, {u"-"_s, u" "_s}, {u"1"_s, u"a"_s, u"5"_s, u""_s}},
         u"La ligne 2 contient plus de cellules que l’en-tête."_s},
        {{header, {u"1"_s, u"a"_s}, {u" - "_s, u"b"_s}},
         u"Le numéro de séance manque à la ligne 3."_s},
        {{header, {u"1"_s, u"a"_s, u"1 h"_s}},
         u"Durée d’activité invalide : « 1 h ». Indiquez un nombre positif de minutes."_s},
    };
    for (const auto &[rows, message] : cases) {
        SCOPED_TRACE(message.toStdString());
        expectRefusal([&] { table(rows); }, message);
    }
}

// A teacher's own table: its title in a row above the header, the duration in a column named
// "Durée" alone, which reads as minutes.
TEST(TableReader, TitleRowAboveTheHeaderAndADurationColumnWithoutItsUnit)
{
    L10n::Scope fr(u"fr"_s);
    const QStringList header{u"N° de séance"_s, u"Titre de la séance"_s, u"Durée"_s};
    // The title row is padded with empty cells to the header's width, and still counts as a title
    // because one cell alone is filled. Both data rows have session number 1, so they give one
    // moment with two activities.
    const Scenario s = table({{u"Séquence : l’eau"_s, u""_s, u""_s},
                              header,
                              {u"1"_s, u"Découvrir"_s, u"20"_s},
                              {u"1"_s, u"Découvrir"_s, u"35"_s}});
    EXPECT_EQ(s.name(), u"Séquence : l’eau"_s);
    QList<double> durations;
    for (const Activity &a : s.moments().at(0).activities())
        durations.append(a.duration());
    EXPECT_EQ(durations, QList<double>({20, 35}));
    // A title column wins over the row above; lines are counted from the file's first row.
    const Scenario named = table({{u"Titre"_s},
                                  {u"session_index"_s, u"session_title"_s, u"design_title"_s},
                                  {u"1"_s, u"a"_s, u"Le vrai titre"_s}});
    EXPECT_EQ(named.name(), u"Le vrai titre"_s);
    expectRefusal(
        [&] {
            table({{u"Titre"_s}, header, {u"1"_s, u"a"_s}, {u" "_s, u"b"_s}});
        },
        u"Le numéro de séance manque à la ligne 4."_s);
    // Two filled cells are no title: that row is the header, which lacks the columns.
    expectRefusal(
        [&] {
            table({{u"Titre"_s, u"Sous-titre"_s}, header, {u"1"_s, u"a"_s}});
        },
        u"Le tableau doit contenir les colonnes « N° de séance » et « Titre de la séance »."_s);
}

TEST(TableReader, HeaderNamesAreFoldedAndUnknownColumnsIgnored)
{
    // One header mixes a key, French labels and English labels. Letter case, the missing accent in
    // ACTIVITE and the outer spaces make no difference. The column with an empty name is ignored
    // like the unknown one, although its cell holds text.
    const Scenario s = table({
        {u"  n° D’ACTIVITE "_s, u"Session #"_s, u"titre de la séance"_s, u"Teacher presence"_s,
         u"Colonne inconnue"_s, u""_s, u"Titre de l’activité"_s, u"activity_tools"_s},
        {u"1"_s, u"1"_s, u"S"_s, u"teacher-guided"_s, u"ignored"_s, u"x"_s, u"A"_s, u"tableau"_s},
    });
    const Activity a = s.moments().at(0).activities().at(0);
    // The cell says "teacher-guided"; the reader maps that wording to the stored value.
    EXPECT_EQ(a[u"teachingMode"_s], u"guided"_s);
    EXPECT_EQ(a[u"title"_s], u"A"_s);
    // Tools are stored as a list, so a cell with a single tool becomes an array of one.
    EXPECT_EQ(a.fields.value(u"tools"_s), JSONValue(JSONArray{u"tableau"_s}));
    EXPECT_FALSE(a.fields.contains(u"Colonne inconnue"_s));
}

TEST(TableReader, GroupsRowsIntoMomentsAndSortsStably)
{
    L10n::Scope fr(u"fr"_s);
    const QStringList header{u"session_index"_s, u"session_title"_s, u"session_notes"_s,
                             u"activity_index"_s, u"activity_title"_s};
    // Rows are grouped by the trimmed text of the session number, not by its value: "3" and " 3 "
    // share a moment, while "1" and "01" stay apart even though they sort alike. The first row of
    // a group gives the title and notes, and later rows add activities. A blank title falls back
    // to the word for a session plus the number as written, as for "A".
    const Scenario s = table({
        header,
        {u"3"_s, u"Trois"_s, u"n3"_s, u"1.2"_s, u"b"_s},
        {u" 3 "_s, u"ignored"_s, u"ignored"_s, u"1.1"_s, u"a"_s},
        {u"A"_s, u""_s, u""_s, u"1.10"_s, u"z"_s},
        {u"A"_s, u""_s, u""_s, u"1.9"_s, u"y"_s},
        {u"A"_s, u""_s, u""_s, u""_s, u"w"_s},
        {u"1"_s, u"Un"_s, u""_s, u""_s, u""_s},
        {u"01"_s, u"Zéro un"_s},
    });
    // 3 -> 3, A -> position 2, 1 -> 1, 01 -> 1 (after "1", stable).
    EXPECT_EQ(titles(s), QStringList({u"Un"_s, u"Zéro un"_s, u"Séance A"_s, u"Trois"_s}));
    const QList<Moment> m = s.moments();
    // This row fills no activity cell, so it opens a moment without adding an activity to it.
    EXPECT_TRUE(m[0].activities().isEmpty());
    EXPECT_EQ(m[3][u"notes"_s], u"n3"_s);
    EXPECT_EQ(activityTitles(m[3]), QStringList({u"a"_s, u"b"_s}));
    // "w" has no number: it is the third of its moment, so it sorts as 3.
    EXPECT_EQ(activityTitles(m[2]), QStringList({u"w"_s, u"y"_s, u"z"_s}));
}

TEST(TableReader, MetadataFromTheFirstRow)
{
    const QStringList header{u"session_index"_s,    u"session_title"_s,        u"design_title"_s,
                             u"design_day_hours"_s, u"design_learning_time"_s, u"design_sliders"_s,
                             u"design_mode"_s,      u"design_group_size"_s};
    // A decimal comma is accepted, so "7,5" gives 7.5. Zero, 25 and "inf" fall back to 7, while 24
    // is kept: the range excludes zero and includes its upper end.
    const struct
    {
        QString dayHours;
        JSONValue expected;
    } hours[] = {{u"7,5"_s, 7.5}, {u"0"_s, 7},   {u"25"_s, 7},
                 {u"7 h"_s, 7},   {u"inf"_s, 7}, {u"24"_s, 24}};
    for (const auto &h : hours) {
        SCOPED_TRACE(h.dayHours.toStdString());
        // The second session row carries a different title, day length and learning time, so a
        // reader that took metadata from a later row would fail the checks below.
        const Scenario s = table({header,
                                  {u"1"_s, u"S"_s, u""_s, h.dayHours, u"450.0 min"_s,
                                   u"Analyser : sources | Comparer"_s, u"En ligne"_s, u" 24 "_s},
                                  {u"2"_s, u"T"_s, u"Later"_s, u"3"_s, u"1 j"_s, u""_s, u""_s}});
        // The title column exists but is blank in the first row. The name becomes empty; neither
        // the default name nor "Later" fills it.
        EXPECT_EQ(s.name(), u""_s);
        EXPECT_EQ(metaValue(s, u"dayHours"_s), h.expected);
        // 450 minutes are 7.5 hours, exactly one day in the first case, yet the value stays in
        // minutes and the days stay at 0.
        EXPECT_EQ(metaValue(s, u"learningMinutes"_s), JSONValue(450));
        EXPECT_EQ(metaValue(s, u"learningDays"_s), JSONValue(0));
        EXPECT_EQ(metaValue(s, u"sliders"_s).toArray().size(), 2);
        EXPECT_EQ(metaText(s, u"modeDelivery"_s), u"online"_s);
        // A group size is stored as written, outer spaces included, whereas the mode above is
        // mapped to a known value.
        EXPECT_EQ(metaText(s, u"sizeClass"_s), u" 24 "_s);
    }
    // Without a title column the blank scenario's name stays.
    L10n::Scope fr(u"fr"_s);
    EXPECT_EQ(table({{u"session_index"_s, u"session_title"_s}, {u"1"_s, u"S"_s}}).name(),
              u"Sans titre"_s);
}

TEST(TableReader, ActivityCellsGoThroughTheTolerantReaders)
{
    const QStringList header = ScenarioTableColumns::keys();
    // Starts as 34 empty cells, as many as the header has; a longer row would be refused. Cells
    // not set below stay blank.
    QStringList row(34);
    row[0] = u"1"_s;
    row[1] = u"S"_s;
    row[7] = u"Produire"_s;
    row[8] = u"45,5"_s;
    row[9] = u"Small groups"_s;
    row[11] = u"asynchronous"_s;
    row[12] = u"distance"_s;
    row[13] = u"Summative"_s;
    row[14] = u"Niveau 3"_s;
    row[15] = u" desc "_s;
    const Activity a = table({header, row}).moments().at(0).activities().at(0);
    EXPECT_EQ(a[u"type"_s], u"produce"_s);
    EXPECT_EQ(a.fields.value(u"duration"_s), JSONValue(45.5));
    EXPECT_EQ(a[u"groupMode"_s], u"subgroups"_s);
    // No cell below the header gives a teaching mode, and the blank reads as "undefined" rather
    // than as an empty text.
    EXPECT_EQ(a[u"teachingMode"_s], u"undefined"_s);
    EXPECT_EQ(a[u"syncMode"_s], u"async"_s);
    EXPECT_EQ(a[u"locationMode"_s], u"online"_s);
    EXPECT_EQ(a[u"evaluationMode"_s], u"summative"_s);
    // "Niveau 3" is reduced to its level.
    EXPECT_EQ(a.aiasSelection(), u"3"_s);
    // Free text keeps its outer spaces, unlike the cells matched against known values.
    EXPECT_EQ(a[u"description"_s], u" desc "_s);
}

TEST(TableReader, StudentTableFromCSVFile)
{
    L10n::Scope fr(u"fr"_s);
    // The extension in capitals must not keep the file from being read as a table.
    const Scenario s = ScenarioImporter::decode(fixture(u"student-table.csv"_s), u"élèves.CSV"_s);
    EXPECT_EQ(s.name(), u"Volcans"_s);
    EXPECT_EQ(titles(s), QStringList({u"Découvrir"_s, u"Expliquer"_s}));
    const QList<Activity> a = s.moments()[0].activities();
    // Stops the test here on a wrong count, because a[0] and a[1] are read next.
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0][u"title"_s], u"Observer"_s);
    // The semicolon here and the line feed in the next activity's instructions are part of one
    // cell's text and must not split it.
    EXPECT_EQ(a[0][u"instructions"_s], u"Regardez la vidéo ; notez trois mots."_s);
    EXPECT_EQ(a[0].fields.value(u"duration"_s), JSONValue(10));
    EXPECT_EQ(a[0][u"type"_s], u"undefined"_s);
    EXPECT_EQ(a[0].aiasSelection(), u"undecided"_s);
    EXPECT_EQ(a[0].fields.value(u"tools"_s), JSONValue(JSONArray()));
    EXPECT_EQ(a[1][u"instructions"_s], u"Ligne 1\nLigne 2"_s);
    // The session title of later rows does not rename the moment.
    EXPECT_EQ(s.moments()[1].activities().size(), 1);
}

TEST(TableReader, EnglishMessagesAndDefaultTitles)
{
    L10n::Scope en(u"en"_s);
    expectRefusal([] { table({}); }, u"The table is empty."_s);
    expectRefusal(
        [] {
            table({{u"session_index"_s, u"session_title"_s}, {u"1"_s, u"a"_s, u"b"_s}});
        },
        u"Line 2 has more cells than the header."_s);
    EXPECT_EQ(titles(table({{u"Session #"_s, u"Session title"_s}, {u"A"_s, u""_s}})),
              QStringList({u"Session A"_s}));
}

namespace {

// Tables of a few moments in any order, with empty rows, rows without an activity and texts
// that the JSON writer escapes or encodes over several bytes.
class RandomTable
{
public:
    explicit RandomTable(quint64 seed)
        : m_state(seed)
    {
    }

    Rows rows()
    {
        Rows out{{u"session_index"_s, u"session_title"_s, u"activity_title"_s,
                  u"duration_minutes"_s, u"activity_description"_s, u"activity_competencies"_s,
                  u"design_title"_s}};
        // Few keys for up to 29 rows, so sessions recur in scattered order. They include one with
        // outer spaces, one that is no number and one with a fraction.
        static const QString keys[] = {u"1"_s, u"2"_s, u" 3 "_s, u"10"_s, u"x"_s, u"2.5"_s};
        static const QString durations[] = {u""_s, u"5"_s, u"12,5"_s, u"90 min"_s};
        // Zero rows is a possible draw. A table with just its header, or with nothing but blank
        // rows after it, has no session, and the size test expects that refusal.
        for (uint n = below(30); n > 0; --n) {
            switch (below(6)) {
            case 0:
                out.append(QStringList{u""_s, u" "_s});
                break;
            case 1:
                out.append(QStringList{keys[below(std::size(keys))], text()});
                break;
            default:
                // A braced list is evaluated from left to right, so the draws happen in a fixed
                // order and a seed gives the same table with every compiler.
                out.append(QStringList{keys[below(std::size(keys))], text(), text(),
                                       durations[below(std::size(durations))], text(),
                                       u"Décrire | "_s + text(), text()});
            }
        }
        return out;
    }

private:
    // Returns a number from 0 to n - 1; n must not be zero. The multiplication wraps modulo 2^64,
    // which is well defined for unsigned integers. The low bits of such a generator repeat
    // quickly, so the result comes from the top 31.
    uint below(uint n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint(m_state >> 33) % n;
    }

    QString text()
    {
        // The two surrogates are drawn independently: side by side in the right order they make
        // one character of four bytes in UTF-8, otherwise each is a lone half. The other pieces
        // cover JSON escapes and characters of one, two and three bytes.
        static const char16_t pieces[] = {u'a', u'"',  u'\\',  u'\n',  u'\t', 0x01,
                                          0xE9, 0x800, 0x2019, 0xD83D, 0xDE00};
        QString out;
        for (uint n = below(12); n > 0; --n)
            out += QChar(pieces[below(std::size(pieces))]);
        return out;
    }

    quint64 m_state;
};

// Feeds copies of the rows to the callback form of the reader, leaving the table intact for the
// next call with another bound. The result is empty when the scenario would exceed the bound. A
// null size means the caller wants the verdict alone.
std::optional<Scenario> bounded(const Rows &rows, qsizetype bound, qsizetype *size = nullptr)
{
    qsizetype index = 0;
    return ScenarioTableReader::scenario(
        [&](QStringList &row) {
            if (index >= rows.size())
                return false;
            row = rows[index++];
            return true;
        },
        bound, size);
}

} // namespace

TEST(TableReader, SizeCountedWhileBuildingIsThatOfThePrettyScenario)
{
    int checked = 0;
    for (quint64 seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        const Rows rows = RandomTable(seed).rows();
        // No real size is negative, so a count that was never written would show up in the
        // comparison.
        qsizetype size = -1;
        std::optional<Scenario> built;
        try {
            // The largest possible bound amounts to none, which gives the true size for the
            // bounded calls below.
            built = bounded(rows, std::numeric_limits<qsizetype>::max(), &size);
        } catch (const UserError &error) {
            EXPECT_EQ(error.message(), u"Le tableau ne contient aucune séance."_s);
            continue;
        }
        ASSERT_TRUE(built);
        ++checked;
        EXPECT_EQ(size, JSONValue(built->fields).toJson().size());
        // Refused exactly one byte below its size, by the activities or by the rest.
        EXPECT_TRUE(bounded(rows, size));
        EXPECT_FALSE(bounded(rows, size - 1));
        EXPECT_FALSE(bounded(rows, size / 2));
    }
    // Refused seeds skip the comparisons, so this makes sure that more than 150 of the 200 tables
    // really went through them.
    EXPECT_GT(checked, 150);
}

TEST(TableReader, RowsPastTheSizeBoundAreNotRead)
{
    const Rows rows{{u"session_index"_s, u"session_title"_s, u"activity_title"_s},
                    {u"1"_s, u"S"_s, QString(100, u'a')},
                    {u"1"_s, u"S"_s, u"b"_s}};
    qsizetype read = 0;
    const auto next = [&](QStringList &row) {
        if (read >= rows.size())
            return false;
        row = rows[read++];
        return true;
    };
    // The activity title alone takes 100 bytes, and the JSON around it passes the bound. The
    // header and the first data row are therefore read, and the third row is never asked for.
    EXPECT_FALSE(ScenarioTableReader::scenario(next, 100));
    EXPECT_EQ(read, 2);
}
