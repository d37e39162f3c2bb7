/*
 * Checks how ScenarioTableReader::csv splits text into rows of cells and how it refuses malformed
 * quotes. Accepted texts are compared with the exact rows expected, refused ones with the exact
 * message of the ScenarioError. Messages follow the interface language, so each test opens a
 * language scope before it calls the reader.
 */
#include "import/ScenarioTableReader.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

using Rows = ScenarioTableReader::Rows;

// Used for failure messages only. A row without cells and a row with one empty cell both print as
// [], so the comparison is made on the rows themselves.
QString describe(const Rows &rows)
{
    QStringList out;
    for (const QStringList &r : rows)
        out << u'[' + r.join(u'|') + u']';
    return out.join(u' ');
}

} // namespace

TEST(CSVReader, ReadsRecords)
{
    L10n::Scope fr(u"fr"_s);
    // The delimiter is the candidate seen most often in the first record. In the fourth case
    // semicolon and tab both occur twice and the comma once, and the semicolon wins the tie. Empty
    // text gives no row, a final line break adds none, but a blank line between two records gives
    // a row with one empty cell.
    const struct
    {
        QString text;
        Rows expected;
    } cases[] = {
        {u""_s, {}},
        {u"a;b;c\nd;e;f"_s, {{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s, u"e"_s, u"f"_s}}},
        // Ties go to comma; the other candidates become plain characters.
        {u"a,b;c"_s, {{u"a"_s, u"b;c"_s}}},
        {u"a;b;c\td\te,f"_s, {{u"a"_s, u"b"_s, u"c\td\te,f"_s}}},
        {u"a\tb\tc;d"_s, {{u"a"_s, u"b"_s, u"c;d"_s}}},
        // Delimiters inside quotes are not counted.
        {u"\"x;y;z\",b,c"_s, {{u"x;y;z"_s, u"b"_s, u"c"_s}}},
        // A quoted line break does not end the scan: the two semicolons of the first record win.
        {u"\"h\n,,,,\";b;c"_s, {{u"h\n,,,,"_s, u"b"_s, u"c"_s}}},
        {u"\"\"\"a\"\"\""_s, {{u"\"a\""_s}}},
        {u"\"\""_s, {{u""_s}}},
        {u"\"a\"  ,b"_s, {{u"a"_s, u"b"_s}}},
        {u"a\n\nb"_s, {{u"a"_s}, {u""_s}, {u"b"_s}}},
        {u"a,b\n"_s, {{u"a"_s, u"b"_s}}},
        {u"a,b,"_s, {{u"a"_s, u"b"_s, u""_s}}},
        {u" a , b "_s, {{u" a "_s, u" b "_s}}},
        {u"a\rb\r\nc"_s, {{u"a"_s}, {u"b"_s}, {u"c"_s}}},
        {u"\"multi\nline\",x\ny,z"_s, {{u"multi\nline"_s, u"x"_s}, {u"y"_s, u"z"_s}}},
        // A cell that starts like the one above and then goes on keeps its own text.
        {u"a,b\n\"a\"\"\",b\na,b"_s, {{u"a"_s, u"b"_s}, {u"a\""_s, u"b"_s}, {u"a"_s, u"b"_s}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Rows rows = ScenarioTableReader::csv(c.text);
        EXPECT_EQ(rows, c.expected) << describe(rows).toStdString();
    }
}

TEST(CSVReader, RefusesMalformedQuotesWithTheRecordNumber)
{
    L10n::Scope fr(u"fr"_s);
    // A field is quoted only if the quote is its first character, so a space before it makes the
    // quote invalid. After the closing quote spaces are accepted, but a letter or another quote is
    // refused, each with its own message.
    const struct
    {
        QString text;
        QString message;
    } cases[] = {
        {u"\"a\"x"_s, u"Caractère inattendu après les guillemets du CSV."_s},
        {u"a,b\n \"c\""_s, u"Guillemets invalides dans le CSV, ligne 2."_s},
        {u"a\"b"_s, u"Guillemets invalides dans le CSV, ligne 1."_s},
        // A quoted field with a line break is one record.
        {u"\"x\ny\"\nq\nab\"c"_s, u"Guillemets invalides dans le CSV, ligne 3."_s},
        {u"\"a\" \"b\""_s, u"Guillemets invalides dans le CSV, ligne 1."_s},
        {u"a,\"b"_s, u"Le CSV contient un champ entre guillemets non terminé."_s},
        {u"a,\""_s, u"Le CSV contient un champ entre guillemets non terminé."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        try {
            ScenarioTableReader::csv(c.text);
            // Without this line a text that the reader accepts would pass the test unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const ScenarioError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST(CSVReader, MessagesInEnglish)
{
    L10n::Scope en(u"en"_s);
    try {
        ScenarioTableReader::csv(u"x\ny\"z"_s);
        ADD_FAILURE() << "accepted";
    } catch (const ScenarioError &error) {
        EXPECT_EQ(error.message(), u"Invalid quotes in the CSV, line 2."_s);
    }
}
