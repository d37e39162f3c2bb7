#include "import/ScenarioImporter.h"

#include "formats/ExportPayload.h"
#include "formats/ScenarioTableColumns.h"
#include "import/ScenarioOfficeReader.h"
#include "import/ScenarioTableReader.h"
#include "import/ScenarioTextLayout.h"
#include "import/ScenarioTextReader.h"
#include "model/L10n.h"
#include "model/Scenario.h"
#include "model/ScenarioError.h"

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioImporter {

namespace {

// Only the application's own scenario file may carry a sync identity or the start and upload
// markers; anything else could otherwise attach itself to someone's synced scenario.
const QString markerKeys[] = {u"_lumetraMac"_s, u"_lumetraStart"_s, u"_lumetraUpload"_s};

ScenarioError unsupportedFormat()
{
    return ScenarioError::invalid(L10n::tr(
        u"Format non pris en charge. Choisissez un fichier JSON, LDJ, Markdown, CSV, Excel (.xlsx), HTML ou Word (.docx)."_s));
}

QString extensionOf(const QString &filename)
{
    const QString last = filename.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    return dot < 0 ? QString() : last.mid(dot + 1).toLower();
}

ScenarioError tooLarge()
{
    return ScenarioError::invalid(L10n::tr(u"Le document dépasse 20 Mo."_s));
}

// A file within the limit whose scenario passes it once written as a document: the document
// could be saved but never opened again, so it is refused, saying so rather than blaming the
// file's size.
ScenarioError scenarioTooLarge()
{
    return ScenarioError::invalid(L10n::tr(
        u"Le scénario tiré de ce fichier dépasserait 20 Mo, la taille maximale d’un document."_s));
}

// Rows go to the scenario as they are read, which stops once past the size limit. When the
// table reader refuses a row, a fault of the file further on is the one to report, as when the
// whole file was read before the table.
Scenario streamedTable(const std::function<bool(QStringList &)> &read, qsizetype *prettySize,
                       QStringList *ignoredColumns)
{
    bool unreadable = false;
    const auto next = [&](QStringList &row) {
        try {
            return read(row);
        } catch (const ScenarioError &) {
            unreadable = true;
            throw;
        }
    };
    std::optional<Scenario> scenario;
    try {
        scenario = ScenarioTableReader::scenario(next, Scenario::maxDocumentBytes, prettySize,
                                                 ignoredColumns);
    } catch (const ScenarioError &) {
        QStringList rest;
        while (!unreadable && read(rest)) {
        }
        throw;
    }
    if (!scenario)
        throw scenarioTooLarge();
    return std::move(*scenario);
}

// Text cells lose the apostrophe that keeps spreadsheets from running them as formulas.
void unguardRow(QStringList &row)
{
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QString &cell = row.at(i);
        if (!cell.isEmpty() && cell.front() == u'\'')
            row[i] = ScenarioTableColumns::unguarded(cell);
    }
}

Scenario csvTable(QByteArrayView data, qsizetype *prettySize, QStringList *ignoredColumns)
{
    const QString decoded = text(data);
    ScenarioTableReader::CSVRecords records(decoded);
    return streamedTable(
        [&](QStringList &row) {
            if (!records.next(row))
                return false;
            unguardRow(row);
            return true;
        },
        prettySize, ignoredColumns);
}

// The worksheet is read as a stream into the scenario, never held whole. A spreadsheet program
// that opened our CSV keeps its guard apostrophes as text when it saves a workbook.
Scenario workbookTable(QByteArrayView data, qsizetype *prettySize, QStringList *ignoredColumns)
{
    ScenarioOfficeReader::SpreadsheetRows rows(data);
    return streamedTable(
        [&](QStringList &row) {
            if (!rows.next(row))
                return false;
            unguardRow(row);
            return true;
        },
        prettySize, ignoredColumns);
}

// A Word document that gives no moment says what was not recognised, instead of becoming an
// empty scenario.
Scenario wordScenario(QByteArrayView data, qsizetype *dropped)
{
    const ScenarioOfficeReader::WordText word = ScenarioOfficeReader::wordText(data);
    const auto unknownStyles = [&] {
        return ScenarioError::invalid(L10n::fmt(
            u"Le document Word utilise des styles de titre que Lumetra ne reconnaît pas (%@) : "
            u"aucune séance n’a pu être lue. Utilisez les styles Titre et Titre 1 à 3."_s,
            word.unknownHeadings.join(u", "_s)));
    };
    const auto noMoment = [&] {
        return word.unknownHeadings.isEmpty()
                   ? ScenarioError::invalid(
                         L10n::tr(u"Le document Word ne contient aucune séance reconnue."_s))
                   : unknownStyles();
    };
    bool titled = false;
    bool sections = false;
    for (const QStringView line : QStringView(word.markdown).split(u'\n')) {
        titled = titled || line.startsWith(u"# ");
        sections = sections || line.startsWith(u"## ");
    }
    if (!titled && !word.unknownHeadings.isEmpty())
        throw unknownStyles();
    if (titled && !sections)
        throw noMoment();
    Scenario scenario = ScenarioTextReader::markdown(word.markdown, dropped);
    if (dropped)
        *dropped += word.droppedCells;
    if (scenario.moments().isEmpty())
        throw noMoment();
    return scenario;
}

// The application's own HTML and Word exports come back from their embedded copy while their
// visible content is untouched; otherwise what they show is read like any other file.
Scenario officeDocument(QByteArrayView data, const QString &extension, qsizetype *dropped)
{
    if (extension == u"docx") {
        if (std::optional<Scenario> exported = ExportPayload::word(data))
            return *exported;
        return wordScenario(data, dropped);
    }
    const QString page = text(data);
    if (std::optional<Scenario> exported = ExportPayload::html(page))
        return *exported;
    qsizetype cells = 0;
    const QString markdown = ScenarioOfficeReader::html(page, &cells);
    Scenario scenario = ScenarioTextReader::markdown(markdown, dropped);
    *dropped += cells;
    return scenario;
}

QString paragraphsNotice(qsizetype count)
{
    return L10n::fmt(L10n::plural(count,
                                  u"%lld paragraphe du document n’a pas été importé : il ne se "
                                  u"rattache à aucune séance ni activité."_s,
                                  u"%lld paragraphes du document n’ont pas été importés : ils ne "
                                  u"se rattachent à aucune séance ni activité."_s),
                     qint64(count));
}

// A converter's Markdown of a rich export is first laid out as the Markdown export is.
Scenario markdownFile(const QString &text, qsizetype *dropped)
{
    if (ScenarioTextLayout::isOfficeLayout(text))
        return ScenarioTextReader::markdown(ScenarioTextLayout::exportLayout(text), dropped);
    return ScenarioTextReader::markdown(text, dropped);
}

} // namespace

QStringList contentTypes()
{
    return {u"json"_s, u"ldj"_s,  u"md"_s,  u"markdown"_s, u"csv"_s,
            u"xlsx"_s, u"html"_s, u"htm"_s, u"docx"_s};
}

QString notice(const Report &report)
{
    QStringList parts;
    if (report.droppedParagraphs > 0)
        parts << paragraphsNotice(report.droppedParagraphs);
    if (!report.ignoredColumns.isEmpty())
        parts << L10n::fmt(
            L10n::plural(report.ignoredColumns.size(),
                         u"La colonne « %@ » du tableau n’a pas été importée : le scénario n’a "
                         u"pas de place pour elle."_s,
                         u"Les colonnes « %@ » du tableau n’ont pas été importées : le scénario "
                         u"n’a pas de place pour elles."_s),
            report.ignoredColumns.join(L10n::tr(u" », « "_s)));
    return parts.join(u' ');
}

Scenario decode(QByteArrayView data, const QString &filename)
{
    return decode(data, filename, nullptr);
}

Scenario decode(QByteArrayView data, const QString &filename, Report *report)
{
    qsizetype dropped = 0;
    QStringList ignoredColumns;
    if (data.size() > maximumBytes)
        throw tooLarge();

    const QString extension = extensionOf(filename);
    Scenario scenario;
    bool native = false;
    qsizetype prettySize = -1;
    if (extension == u"json" || extension == u"ldj")
        scenario = json(data, &native, &prettySize);
    else if (extension == u"md" || extension == u"markdown")
        scenario = markdownFile(text(data), &dropped);
    else if (extension == u"csv")
        scenario = csvTable(data, &prettySize, &ignoredColumns);
    else if (extension == u"xlsx")
        scenario = workbookTable(data, &prettySize, &ignoredColumns);
    else if (extension == u"html" || extension == u"htm" || extension == u"docx")
        scenario = officeDocument(data, extension, &dropped);
    else
        throw unsupportedFormat();

    if (!native) {
        for (const QString &key : markerKeys) {
            if (scenario.fields.remove(key))
                prettySize = -1;
        }
    }
    // The scenario is held to the decoder's limit as if written out pretty, but its tree is
    // decoded as it is: writing and parsing it again would only reproduce it.
    const JSONValue root(scenario.fields);
    if (prettySize < 0)
        prettySize = root.jsonSize({}, Scenario::maxDocumentBytes);
    if (prettySize > Scenario::maxDocumentBytes)
        throw scenarioTooLarge();
    if (report) {
        report->droppedParagraphs += dropped;
        report->ignoredColumns += ignoredColumns;
    }
    // A native file has been through the lenient decoder already, which leaves its result as is.
    if (native)
        return scenario;
    return Scenario::decode(root, false);
}

Scenario decodeFile(const QString &path, Report *report)
{
    return decode(readFile(path), path, report);
}

} // namespace lumetra::ScenarioImporter
