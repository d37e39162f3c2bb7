/*
 * Flattens a scenario into a table of strings and serialises that table as CSV text or as a
 * one-sheet Excel package. rows() puts the headers in row 0, then one row per activity, or a
 * single row for a moment that has none. csv() and workbook() take the finished table and exempt
 * row 0 from their apostrophe handling, so they rely on the headers being there. Column positions
 * are the shared contract: the header lists, teacherRow() and numberColumns() have to change
 * together, and csv() needs the number columns of the same version, teacher or student, as its
 * table.
 */
#include "export/ScenarioExporter.h"
#include "formats/ScenarioTableColumns.h"
#include "formats/StoredZip.h"
#include "model/L10n.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioExporter {

namespace {

// No encoding is named, so XML parsers read the parts as UTF-8.
const QString xmlDeclaration = u"<?xml version=\"1.0\"?>"_s;
const QString mainNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"_s;
// Has two uses: the r: prefix of the workbook part, and the stem of the relationship types, which
// append "/officeDocument" or "/worksheet" to it. It must therefore keep no trailing slash.
const QString relationshipsNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"_s;
const QString packageRelationshipsNamespace =
    u"http://schemas.openxmlformats.org/package/2006/relationships"_s;

// Follows the character range of XML 1.0. A forbidden character makes a document ill-formed even
// when written as a reference, so xml() drops what fails here instead of escaping it.
bool allowedInXml(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    // xml() copies valid surrogate pairs before it asks, so a surrogate that arrives from there is
    // a lone half.
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Cell text for the sheet: a CR written as a reference, since parsers fold a literal one into LF.
void appendCellText(QString &out, const QString &text)
{
    // Escaping has to come first: a reference inserted before xml() would have its ampersand
    // escaped and show up as text.
    for (QChar c : xml(text)) {
        if (c == u'\r')
            out += u"&#13;"_s;
        else
            out += c;
    }
}

// Writes every cell as an inline string, numbers included, which spares the package a shared
// strings part.
QString worksheet(const Table &table)
{
    QString out;
    // Only a guess for reserve(): 200 for the envelope, 30 per row and 70 per cell for the markup.
    // Escapes can exceed it, which costs a reallocation and nothing else.
    qsizetype estimate = 200;
    for (const QStringList &row : table) {
        estimate += 30;
        for (const QString &cell : row)
            estimate += cell.size() + 70;
    }
    out.reserve(estimate);
    out += xmlDeclaration;
    out += u"<worksheet xmlns=\""_s + mainNamespace + u"\"><sheetData>"_s;
    // Column letters are the same for every row.
    QStringList letters;
    for (qsizetype r = 0; r < table.size(); ++r) {
        const QStringList &row = table[r];
        // Grows to the widest row met so far. column() counts from 1, hence the added one: with no
        // letters yet, the first call is column(1), "A".
        while (letters.size() < row.size())
            letters.append(column(int(letters.size()) + 1));
        const QString rowNumber = QString::number(r + 1);
        out += u"<row r=\""_s + rowNumber + u"\">"_s;
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Without xml:space="preserve", a reader may strip the spaces at either end of the
            // text.
            out += u"<c r=\""_s + letters[c] + rowNumber +
                   u"\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"_s;
            // Inline strings never run, but a text that looks guarded already gets the
            // apostrophe that the reader removes from the workbooks re-saved from our CSV.
            if (r > 0 && row[c].startsWith(u'\'') && ScenarioTableColumns::startsFormula(row[c]))
                out += u'\'';
            appendCellText(out, row[c]);
            out += u"</t></is></c>"_s;
        }
        out += u"</row>"_s;
    }
    out += u"</sheetData></worksheet>"_s;
    return out;
}

// Joins both the outcomes and the competencies. The spaces are part of it, as sliderTexts() relies
// on the one after the bar.
const QString listSeparator = u" | "_s;

// A metadata value as a cell: strings as they are, numbers as number text, the rest empty.
QString metaCell(const JSONObject &meta, const QString &key)
{
    const JSONValue *value = meta.find(key);
    if (!value)
        return QString();
    if (const QString *text = value->string())
        return *text;
    // A whole number gains a decimal on the way: a stored 24 becomes "24.0".
    if (const auto number = value->number())
        return numberText(*number);
    return QString();
}

// Tells two cases apart: "missing" answers for an absent key, "other" for a key whose value is not
// a number.
double metaNumber(const JSONObject &meta, const QString &key, double missing, double other)
{
    const JSONValue *value = meta.find(key);
    if (!value)
        return missing;
    return value->number().value_or(other);
}

// Sums days, hours and minutes into minutes. With 2 days, no dayHours, 3 hours and 30 minutes, it
// computes 2 * 7 * 60 + 180 + 30 and gives "1050.0 min". The 7 hours stand in only for an absent
// dayHours; one that is present but not a number counts as 0, which cancels the days.
QString learningTime(const JSONObject &meta)
{
    const double days = metaNumber(meta, u"learningDays"_s, 0, 0);
    const double dayHours = metaNumber(meta, u"dayHours"_s, 7, 0);
    const double hours = metaNumber(meta, u"learningHours"_s, 0, 0);
    const double minutes = metaNumber(meta, u"learningMinutes"_s, 0, 0);
    return numberText(days * dayHours * 60 + hours * 60 + minutes) + u" min"_s;
}

QString sliderTexts(const JSONObject &meta)
{
    QStringList texts;
    for (const JSONValue &slider : meta.value(u"sliders"_s).toArray()) {
        // An entry that is not an object has neither verb nor text and ends up as an empty item.
        const JSONObject *object = slider.object();
        auto text = [&](const QString &key) {
            const JSONValue *value = object ? object->find(key) : nullptr;
            return value && value->isString() ? *value->string() : QString();
        };
        QString item = outcomeText(text(u"verb"_s), text(u"text"_s));
        // The reader takes a dash or bullet at the start of the cell for the list's own; the
        // separator's space keeps the later ones.
        if (texts.isEmpty() && (item.startsWith(u'-') || item.startsWith(u'\u2022')))
            item.prepend(u"- "_s);
        // Empty items are kept too, so the cell holds one item per slider, and texts.isEmpty()
        // above is true for the first item only.
        texts.append(item);
    }
    return texts.join(listSeparator);
}

// A tool that is not a string leaves an empty place in the list, so the others keep their
// positions.
QString competencies(const Activity &activity)
{
    QStringList tools;
    for (const JSONValue &tool : activity.fields.value(u"tools"_s).toArray())
        tools.append(tool.isString() ? *tool.string() : QString());
    return tools.join(listSeparator);
}

// Gives 34 cells in the order of the teacher headers: 5 for the moment, 14 for the activity and 15
// from scenarioCells. A null activity stands for a moment without any.
QStringList teacherRow(const QString &momentNumber, const Moment &moment,
                       const QString &activityNumber, const Activity *activity,
                       const QStringList &scenarioCells)
{
    QStringList row;
    row.reserve(34);
    row << momentNumber << moment[u"title"_s] << moment[u"objectives"_s] << moment[u"intentions"_s]
        << moment[u"notes"_s];
    if (activity) {
        const Activity &a = *activity;
        row << activityNumber << a[u"title"_s] << a[u"type"_s] << numberText(a.duration())
            << a[u"groupMode"_s] << a[u"teachingMode"_s] << a[u"syncMode"_s] << a[u"locationMode"_s]
            << a[u"evaluationMode"_s] << a.aiasSelection() << a[u"description"_s]
            << a[u"instructions"_s] << a[u"notes"_s] << competencies(a);
    } else {
        // Counts the activity's columns from 1, 6 to 19. The blanks keep the scenario's cells
        // starting at column 20.
        for (int i = 6; i <= 19; ++i)
            row << QString();
    }
    row << scenarioCells;
    return row;
}

} // namespace

// Cell n of teacherRow() belongs under entry n here, so an entry can't be moved or inserted alone.
// The language changes the texts, not the positions.
const QStringList &frenchHeaders()
{
    static const QStringList headers = {
        u"N° de séance"_s,
        u"Titre de la séance"_s,
        u"Objectifs de la séance"_s,
        u"Choix pédagogiques de la séance"_s,
        u"Notes de la séance"_s,
        u"N° d'activité"_s,
        u"Titre de l'activité"_s,
        u"Type d'apprentissage"_s,
        u"Durée (minutes)"_s,
        u"Organisation du groupe"_s,
        u"Enseignement"_s,
        u"Rythme"_s,
        u"Modalité"_s,
        u"Évaluation"_s,
        u"AIAS"_s,
        u"Description de l'activité"_s,
        u"Consignes pour les élèves"_s,
        u"Notes de l'activité"_s,
        u"Compétences"_s,
        u"Titre du scénario"_s,
        u"Mode du scénario"_s,
        u"Système scolaire"_s,
        u"Niveau"_s,
        u"Taille du groupe"_s,
        u"Concepteur(s)"_s,
        u"Enseignant(s)"_s,
        u"Durée prévue"_s,
        u"Durée conçue"_s,
        u"Heures par jour"_s,
        u"Description du scénario"_s,
        u"Commande institutionnelle"_s,
        u"Matériel enseignant"_s,
        u"Personas"_s,
        u"Objectifs / curseurs"_s,
    };
    return headers;
}

const QStringList &englishHeaders()
{
    static const QStringList headers = {
        u"Session #"_s,
        u"Session title"_s,
        u"Session objectives"_s,
        u"Session pedagogical choices"_s,
        u"Session notes"_s,
        u"Activity #"_s,
        u"Activity title"_s,
        u"Learning type"_s,
        u"Duration (minutes)"_s,
        u"Group mode"_s,
        u"Teaching"_s,
        u"Pacing"_s,
        u"Mode of delivery"_s,
        u"Assessment"_s,
        u"AIAS"_s,
        u"Activity description"_s,
        u"Instructions for students"_s,
        u"Activity notes"_s,
        u"Competencies"_s,
        u"Scenario title"_s,
        u"Scenario mode"_s,
        u"School system"_s,
        u"Level"_s,
        u"Group size"_s,
        u"Designer(s)"_s,
        u"Teacher(s)"_s,
        u"Learning time"_s,
        u"Designed time"_s,
        u"Hours per day"_s,
        u"Scenario description"_s,
        u"Institutional brief"_s,
        u"Teacher materials"_s,
        u"Objectives"_s,
        u"Learning outcomes"_s,
    };
    return headers;
}

// The student version has its own order, with the scenario title first; the data rows are written
// out directly in rows().
const QStringList &frenchStudentHeaders()
{
    static const QStringList headers = {
        u"Titre du scénario"_s, u"N° de séance"_s,        u"Titre de la séance"_s,
        u"N° d’activité"_s,     u"Titre de l’activité"_s, u"Consignes pour les élèves"_s,
    };
    return headers;
}

const QStringList &englishStudentHeaders()
{
    static const QStringList headers = {
        u"Scenario title"_s, u"Session #"_s,      u"Session title"_s,
        u"Activity #"_s,     u"Activity title"_s, u"Instructions for students"_s,
    };
    return headers;
}

// Builds the table both formats share. Moments are numbered from 1 by position, and activities
// restart at 1 in each moment.
Table rows(const Scenario &scenario, bool students)
{
    // Any language other than English gets the French headers.
    const bool english = L10n::language() == u"en"_s;
    Table table;
    if (students)
        table.append(english ? englishStudentHeaders() : frenchStudentHeaders());
    else
        table.append(english ? englishHeaders() : frenchHeaders());

    const JSONObject meta = scenario.meta();
    const QString name = scenario.name();
    // The scenario's cells are the same on every row.
    const QStringList scenarioCells = {
        name,
        metaCell(meta, u"modeDelivery"_s),
        metaCell(meta, u"schoolSystem"_s),
        metaCell(meta, u"schoolLevel"_s),
        metaCell(meta, u"sizeClass"_s),
        metaCell(meta, u"designers"_s),
        metaCell(meta, u"trainers"_s),
        learningTime(meta),
        numberText(scenario.duration()) + u" min"_s,
        metaCell(meta, u"dayHours"_s),
        metaCell(meta, u"description"_s),
        metaCell(meta, u"command"_s),
        metaCell(meta, u"teacherMaterials"_s),
        metaCell(meta, u"personas"_s),
        sliderTexts(meta),
    };

    qint64 momentNumber = 0;
    for (const Moment &moment : scenario.moments()) {
        const QString m = QString::number(++momentNumber);
        const QList<Activity> activities = moment.activities();
        // The inner loop would give such a moment no row at all, and it would vanish from the
        // export.
        if (activities.isEmpty()) {
            if (students)
                table.append({name, m, moment[u"title"_s], QString(), QString(), QString()});
            else
                table.append(teacherRow(m, moment, QString(), nullptr, scenarioCells));
            continue;
        }
        qint64 activityNumber = 0;
        for (const Activity &activity : activities) {
            const QString a = QString::number(++activityNumber);
            if (students)
                table.append({name, m, moment[u"title"_s], a, activity[u"title"_s],
                              activity[u"instructions"_s]});
            else
                table.append(teacherRow(m, moment, a, &activity, scenarioCells));
        }
    }
    // Readers fold a lone CR into a line break; writing LF keeps copies reading the same.
    for (QStringList &row : table) {
        // CRLF pairs stay as they are, since withLineFeeds() changes only a CR that no LF follows.
        for (QString &cell : row)
            cell = withLineFeeds(cell);
    }
    return table;
}

QByteArray excel(const Scenario &scenario, bool students)
{
    return workbook(rows(scenario, students));
}

// Zero-based positions that csv() leaves without a guarding apostrophe. In the teacher table, 26
// and 27 are the two times that end in " min". The hours per day, at 28, stay out because
// metaCell() passes a stored string through as it is.
QList<qsizetype> numberColumns(bool students)
{
    // Session and activity numbers; then duration, learning and designed time.
    if (students)
        return {1, 3};
    return {0, 5, 8, 26, 27};
}

// Quotes every cell, so commas and line breaks inside a text need no further care. Rows are
// separated, not ended, by CRLF, and an empty table gives the byte order mark alone.
QString csv(const Table &table, const QList<qsizetype> &numberColumns)
{
    QString out;
    // Once the text is saved as UTF-8, this mark lets Excel recognise the encoding; without it,
    // accented letters can come out garbled.
    out += QChar(0xFEFF);
    for (qsizetype r = 0; r < table.size(); ++r) {
        if (r > 0)
            out += u"\r\n"_s;
        const QStringList &row = table[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += u',';
            out += u'"';
            // A copy, because replace() below edits the string in place.
            QString cell = row[c];
            // Also behind an apostrophe of the text's own, so that the reader's removal of one
            // gives the text back.
            if (r > 0 && !numberColumns.contains(c) && ScenarioTableColumns::startsFormula(cell))
                out += u'\'';
            // Quotes inside a cell are doubled: the text dit "oui" is written as "dit ""oui""".
            out += cell.replace(u"\""_s, u"\"\""_s);
            out += u'"';
        }
    }
    return out;
}

// Assembles the five parts of the package. They refer to each other by name, so a renamed part has
// to be renamed in the content types and in the relationship that targets it as well.
QByteArray workbook(const Table &table)
{
    const QString contentTypes =
        xmlDeclaration +
        u"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        u"<Default Extension=\"rels\" "
        u"ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        u"<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        u"<Override PartName=\"/xl/workbook.xml\" "
        u"ContentType=\"application/"
        u"vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        u"<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        u"ContentType=\"application/"
        u"vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        u"</Types>"_s;
    const QString rootRelationships =
        xmlDeclaration + u"<Relationships xmlns=\""_s + packageRelationshipsNamespace +
        u"\"><Relationship Id=\"rId1\" Type=\""_s + relationshipsNamespace +
        u"/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"_s;
    // The sheet's r:id must equal the Id in workbookRelationships. The same rId1 in
    // rootRelationships doesn't clash, as ids are local to one relationships part. Excel accepts
    // at most 31 characters for a sheet name, which a translation has to respect.
    const QString workbookPart = xmlDeclaration + u"<workbook xmlns=\""_s + mainNamespace +
                                 u"\" xmlns:r=\""_s + relationshipsNamespace +
                                 u"\"><sheets><sheet name=\""_s + xml(L10n::tr(u"Scénario"_s)) +
                                 u"\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"_s;
    // The target is relative to the folder of the workbook part, so it leads to
    // xl/worksheets/sheet1.xml.
    const QString workbookRelationships =
        xmlDeclaration + u"<Relationships xmlns=\""_s + packageRelationshipsNamespace +
        u"\"><Relationship Id=\"rId1\" Type=\""_s + relationshipsNamespace +
        u"/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"_s;
    return StoredZip::deflated({
        {u"[Content_Types].xml"_s, contentTypes},
        {u"_rels/.rels"_s, rootRelationships},
        {u"xl/workbook.xml"_s, workbookPart},
        {u"xl/_rels/workbook.xml.rels"_s, workbookRelationships},
        {u"xl/worksheets/sheet1.xml"_s, worksheet(table)},
    });
}

// Counts in base 26 without a zero digit, which is why 1 is taken off before each step. For 28, 27
// % 26 gives B and 27 / 26 leaves 1, which gives A: "AB". Zero or less gives an empty string.
QString column(int number)
{
    QString letters;
    while (number > 0) {
        letters.prepend(QChar(u'A' + (number - 1) % 26));
        number = (number - 1) / 26;
    }
    return letters;
}

// Fits element content and attributes in double quotes; an apostrophe is left as it is.
QString xml(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Inside the switch, continue moves on to the next character, while break only leads to
        // the checks below.
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            continue;
        case u'<':
            out += u"&lt;"_s;
            continue;
        case u'>':
            out += u"&gt;"_s;
            continue;
        case u'"':
            out += u"&quot;"_s;
            continue;
        default:
            break;
        }
        // Both halves are copied together and the index skips the second; tested one by one, they
        // would both be dropped.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (allowedInXml(c.unicode()))
            out += c;
    }
    return out;
}

// Marks finite whole numbers with a decimal: 45 gives "45.0", 1.5 stays "1.5". Infinities and NaN
// get no suffix.
QString numberText(double value)
{
    QString text = plainDecimal(value);
    if (std::isfinite(value) && !text.contains(u'.'))
        text += u".0"_s;
    return text;
}

QString plainDecimal(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // The longest fixed form of a double (the smallest subnormal) takes 327 characters.
    char buffer[400];
    // Without a precision, to_chars writes the fewest digits that read back as the same double, so
    // 0.1 stays "0.1". It also ignores the locale.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // to_chars adds no terminating zero, so the length comes from the end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString withLineFeeds(const QString &text)
{
    if (!text.contains(u'\r'))
        return text;
    QString out = text;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Each replacement keeps the length, so n stays valid. In CR CR LF only the first CR
        // changes, as the second belongs to a pair.
        if (out[i] == u'\r' && (i + 1 == n || out[i + 1] != u'\n'))
            out[i] = u'\n';
    }
    return out;
}

} // namespace lumetra::ScenarioExporter
