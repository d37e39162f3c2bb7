// The application's exports after a round through LibreOffice or pandoc, and Word documents
// whose styles carry other names; tests/fixtures/import/roundtrips/make-fixtures.sh makes them.
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "support/RoundTrip.h"
#include "support/import/ImportChecks.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(LUMETRA_FIXTURES "/import/roundtrips/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

std::string exported()
{
    return test::roundTripContent(Scenario::decode(fixture(u"sources/scenario.json"_s)), false);
}

} // namespace

TEST(PeerRoundTrips, OfficeProgramsGiveTheExportedScenarioBack)
{
    L10n::Scope fr(u"fr"_s);
    using Changes = QList<std::pair<QString, QString>>;
    // pandoc reads the export's line break inside a paragraph as Markdown does, as a space.
    const Changes softBreak = {{u"court\nen deux"_s, u"court en deux"_s}};
    const struct
    {
        QString file;
        Changes changes;
    } cases[] = {
        // Field labels by their style's name; the closing line is not a note.
        {u"libreoffice-resaved-export.docx"_s, {}},
        {u"libreoffice-resaved-export.en.docx"_s, {}},
        // Wrapped source lines, labels whose colon LibreOffice moved out of the bold.
        {u"libreoffice-resaved-export.html"_s, {}},
        // List items holding paragraphs.
        {u"libreoffice-list-paragraphs.html"_s, softBreak},
        {u"pandoc-export.html"_s, softBreak},
        // Titles in a Heading 1.
        {u"pandoc-export.docx"_s, softBreak},
        // The HTML export made a Word document: the facts' labels keep their colon.
        {u"libreoffice-from-html.docx"_s, {}},
        // The Word export without its styles: the title after the eyebrow line, plain field
        // labels, moments and activities told apart by their numbering.
        {u"pandoc-resaved-export.docx"_s, {}},
        {u"libreoffice-word-export.html"_s, {}},
        {u"libreoffice-word-export-xhtml.html"_s, {}},
        // pandoc's Markdown of it: levels by numbering, the cover left out, facts out of their
        // tables; pandoc writes apostrophes straight.
        {u"pandoc-word-export.md"_s, {{u"’"_s, u"'"_s}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString expected = QString::fromStdString(exported());
        for (const auto &[from, to] : c.changes)
            expected.replace(from, to);
        try {
            ScenarioImporter::Report report;
            EXPECT_EQ(test::roundTripContent(
                          ScenarioImporter::decode(fixture(c.file), c.file, &report), false),
                      expected.toStdString());
            // The export's own overview and summary lines are no lost text.
            EXPECT_EQ(report.droppedParagraphs, 0);
        } catch (const std::exception &error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(PeerRoundTrips, WordStylesNamedInFrenchOrUnknown)
{
    L10n::Scope fr(u"fr"_s);
    // French style names throughout, then the Title style with French heading names.
    for (const QString &file :
         {u"libreoffice-french-styles.docx"_s, u"libreoffice-french-headings.docx"_s}) {
        SCOPED_TRACE(file.toStdString());
        const Scenario scenario = ScenarioImporter::decode(fixture(file), file);
        EXPECT_EQ(scenario.name(), u"Atelier d’écriture"_s);
        EXPECT_EQ(test::titles(scenario), QStringList({u"Accueil"_s, u"Rédaction"_s}));
        QList<double> durations;
        for (const Moment &moment : scenario.moments()) {
            for (const Activity &activity : moment.activities())
                durations.append(activity.duration());
        }
        EXPECT_EQ(durations, QList<double>({15, 40}));
    }
    test::expectRefusal(
        [] { ScenarioImporter::decode(fixture(u"libreoffice-other-styles.docx"_s), u"a.docx"_s); },
        u"Le document Word utilise des styles de titre que Lumetra ne reconnaît pas "
        u"(Überschrift 1, Überschrift 2) : aucune séance n’a pu être lue. Utilisez les styles "
        u"Titre et Titre 1 à 3."_s);
}
