#include "formats/ImportZip.h"
#include "import/ImportValues.h"
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QDir>
#include <QSet>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioOfficeReader {

namespace {

// Counted over every worksheet read in one call.
constexpr qint64 maximumRows = 100'000;
constexpr qint64 maximumCells = 1'000'000;
constexpr qsizetype maximumColumns = 4096;
constexpr qsizetype maximumColumnLetters = 3;

ScenarioError invalid(const QString &message) { return ScenarioError::invalid(L10n::tr(message)); }

ScenarioError badColumns() { return invalid(u"Colonnes Excel invalides ou trop nombreuses."_s); }

const QSet<QString> &indexGroup()
{
    static const QSet<QString> group = {ImportValues::token(u"session_index"_s),
                                        ImportValues::token(u"N° de séance"_s),
                                        ImportValues::token(u"Session #"_s)};
    return group;
}

const QSet<QString> &titleGroup()
{
    static const QSet<QString> group = {ImportValues::token(u"session_title"_s),
                                        ImportValues::token(u"Titre de la séance"_s),
                                        ImportValues::token(u"Session title"_s)};
    return group;
}

// Column index from a reference of letters then a row number ("aa7"), checked before anything
// grows. Read by hand: a million cells would otherwise compile a million patterns.
qsizetype referencedColumn(QStringView reference)
{
    qsizetype letters = 0;
    while (letters < reference.size() && reference[letters].isLetter() &&
           reference[letters].unicode() < 128)
        ++letters;
    bool valid = letters > 0 && letters <= maximumColumnLetters && letters < reference.size() &&
                 reference[letters] >= u'1' && reference[letters] <= u'9';
    for (qsizetype i = letters + 1; valid && i < reference.size(); ++i)
        valid = reference[i] >= u'0' && reference[i] <= u'9';
    if (!valid)
        throw invalid(u"Référence de cellule Excel invalide."_s);
    qsizetype n = 0;
    for (qsizetype i = 0; i < letters; ++i)
        n = n * 26 + (reference[i].toUpper().unicode() - 64);
    return n - 1;
}

// Optional sign, then ASCII digits only.
std::optional<qint64> decimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

QString sheetPath(const QString &target)
{
    const QString path = target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
    // Only "." and repeated separators collapse; ".." stays, and an unknown name is skipped.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &part : parts) {
        if (part != u".")
            kept.append(part);
    }
    return kept.join(u'/');
}

struct Counters
{
    qint64 rows = 0;
    qint64 cells = 0;
};

ScenarioTableReader::Rows sheetRows(const XMLTree &sheet, const QStringList &shared,
                                    Counters &counters)
{
    ScenarioTableReader::Rows kept;
    const QList<XMLNode> sheetData = descendants(sheet.document().children(), u"sheetData");
    for (const XMLNode &data : sheetData) {
        for (const XMLNode &row : children(data, u"row")) {
            if (++counters.rows > maximumRows)
                throw invalid(u"Le classeur contient trop de lignes."_s);
            QStringList cells;
            bool content = false;
            for (const XMLNode &c : children(row, u"c")) {
                const QString reference = c.attribute(u"r");
                qsizetype index = cells.size();
                if (!reference.isEmpty()) {
                    index = referencedColumn(reference);
                    if (index < cells.size())
                        throw badColumns();
                }
                if (index >= maximumColumns)
                    throw badColumns();
                counters.cells += index - cells.size() + 1;
                if (counters.cells > maximumCells)
                    throw invalid(
                        u"Le classeur contient trop de cellules, y compris les cellules vides intermédiaires."_s);
                while (cells.size() < index)
                    cells.append(QString());

                const QString type = c.attribute(u"t");
                const QList<XMLNode> values = children(c, u"v");
                const QString raw = values.isEmpty() ? QString() : values.first().stringValue();
                QString value;
                if (type == u"s") {
                    const auto at = decimal(raw);
                    if (!at || *at < 0 || *at >= shared.size())
                        throw invalid(u"Texte partagé Excel introuvable."_s);
                    value = shared[qsizetype(*at)];
                } else if (type == u"inlineStr") {
                    value = textRuns(c);
                } else if (type == u"e") {
                    throw ScenarioError::invalid(L10n::fmt(
                        u"Le classeur contient une cellule en erreur (%@)."_s, {reference}));
                } else {
                    value = raw;
                }
                if (!content && !ImportValues::cleaned(value).isEmpty())
                    content = true;
                cells.append(value);
            }
            if (content)
                kept.append(cells);
        }
    }
    return kept;
}

bool isScenarioHeader(const QStringList &header)
{
    bool index = false;
    bool title = false;
    for (const QString &cell : header) {
        const QString token = ImportValues::token(cell);
        index = index || indexGroup().contains(token);
        title = title || titleGroup().contains(token);
    }
    return index && title;
}

} // namespace

ScenarioTableReader::Rows spreadsheet(QByteArrayView data)
{
    const ImportZip::Files files = ImportZip::files(data);
    const auto workbookBytes = files.constFind(u"xl/workbook.xml"_s);
    const auto relationsBytes = files.constFind(u"xl/_rels/workbook.xml.rels"_s);
    if (workbookBytes == files.constEnd() || relationsBytes == files.constEnd())
        throw invalid(u"Ce fichier n’est pas un classeur Excel .xlsx reconnu."_s);
    const XMLTree workbook = part(*workbookBytes);
    const XMLTree relations = part(*relationsBytes);

    QStringList shared;
    const auto sharedBytes = files.constFind(u"xl/sharedStrings.xml"_s);
    if (sharedBytes != files.constEnd()) {
        const XMLTree strings = part(*sharedBytes);
        const QList<XMLNode> items = descendants(strings.document().children(), u"si");
        shared.reserve(items.size());
        for (const XMLNode &si : items)
            shared.append(textRuns(si));
    }

    const QList<XMLNode> relationships =
        descendants(relations.document().children(), u"Relationship");
    Counters counters;
    for (const XMLNode &sheet : descendants(workbook.document().children(), u"sheet")) {
        const QString id = sheet.attribute(u"id");
        XMLNode relationship;
        for (const XMLNode &candidate : relationships) {
            if (candidate.attribute(u"Id") == id) {
                relationship = candidate;
                break;
            }
        }
        if (relationship.isNull() || !relationship.attribute(u"Type").endsWith(u"/worksheet") ||
            relationship.attribute(u"TargetMode") == u"External")
            continue;
        const auto sheetBytes = files.constFind(sheetPath(relationship.attribute(u"Target")));
        if (sheetBytes == files.constEnd())
            continue;
        const XMLTree worksheet = part(*sheetBytes);
        ScenarioTableReader::Rows rows = sheetRows(worksheet, shared, counters);
        if (!rows.isEmpty() && isScenarioHeader(rows.first()))
            return rows;
    }
    throw invalid(u"Aucune feuille ne contient les colonnes d’un scénario Lumetra."_s);
}

} // namespace lumetra::ScenarioOfficeReader
