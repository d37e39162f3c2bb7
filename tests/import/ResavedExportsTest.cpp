// The application's exports after a teacher's round through LibreOffice or pandoc, which drops
// their embedded copy; tests/fixtures/import/resaved/make-fixtures.sh makes them.
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "support/VisibleFields.h"
#include "support/import/ImportChecks.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(LUMETRA_FIXTURES "/import/resaved/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

} // namespace

TEST(ResavedExports, EveryFieldTheVisibleTextCarriesComesBack)
{
    const Scenario source = Scenario::decode(fixture(u"sources/scenario.json"_s));
    using Changes = QList<std::pair<QString, QString>>;
    // pandoc writes the typographic apostrophe as a plain one and list items its own way, and
    // wraps long lines, which come back as line breaks.
    const Changes pandoc = {
        {u"’"_s, u"'"_s},
        {u"- "_s, u"-   "_s},
        {u"ont frappés"_s, u"ont\nfrappés"_s},
        {u"avant de rendre la copie"_s, u"avant de rendre\nla copie"_s},
    };
    // The table holds the learning time in minutes of the scenario's days.
    const Changes table = {{u"learningDays: 1\nlearningHours: 2\nlearningMinutes: 30"_s,
                            u"learningDays: 0\nlearningHours: 0\nlearningMinutes: 510"_s}};
    const test::Carried markdown{false, false, false};
    const struct
    {
        QString file;
        const char *language;
        test::Carried carried;
        Changes changes;
    } cases[] = {
        {u"writer-resaved.docx"_s, "fr", {}, {}},
        {u"writer-resaved.en.docx"_s, "en", {}, {}},
        {u"writer-from-html.docx"_s, "fr", {}, {}},
        {u"writer-from-html.en.docx"_s, "en", {}, {}},
        {u"pandoc-resaved.md"_s, "fr", markdown, pandoc},
        {u"pandoc-resaved.en.md"_s, "en", markdown, pandoc},
        // Calc keeps the CSV's formula guards as text in the cells of its workbook.
        {u"calc-from-csv.xlsx"_s, "fr", {}, table},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        L10n::Scope scope(QString::fromLatin1(c.language));
        QString expected = QString::fromStdString(test::visibleFields(source, c.carried));
        for (const auto &[from, to] : c.changes)
            expected.replace(from, to);
        try {
            EXPECT_EQ(
                test::visibleFields(ScenarioImporter::decode(fixture(c.file), c.file), c.carried),
                expected.toStdString());
        } catch (const std::exception &error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(ResavedExports, AWindows1252CsvIsRefusedWithTheEncodingsItTakes)
{
    for (const auto &[language, message] :
         {std::pair{"fr", u"Le fichier texte doit être encodé en UTF-8 ou UTF-16."_s},
          {"en", u"The text file must be encoded in UTF-8 or UTF-16."_s}}) {
        SCOPED_TRACE(language);
        L10n::Scope scope(QString::fromLatin1(language));
        test::expectRefusal(
            [] { ScenarioImporter::decode(fixture(u"calc-windows-1252.csv"_s), u"s.csv"_s); },
            message);
    }
}
