#include "export/ScenarioExporter.h"

#include "export/StoredZip.h"
#include "model/L10n.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioExporter {

namespace {

const QString xmlDeclaration = u"<?xml version=\"1.0\"?>"_s;
const QString mainNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"_s;
const QString relationshipsNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"_s;
const QString packageRelationshipsNamespace =
    u"http://schemas.openxmlformats.org/package/2006/relationships"_s;

bool allowedInXml(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Cell text for the sheet: a CR written as a reference, since parsers fold a literal one into LF.
void appendCellText(QString &out, const QString &text)
{
    for (QChar c : xml(text)) {
        if (c == u'\r')
            out += u"&#13;"_s;
        else
            out += c;
    }
}

QString worksheet(const Table &table)
{
    QString out;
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
        while (letters.size() < row.size())
            letters.append(column(int(letters.size()) + 1));
        const QString rowNumber = QString::number(r + 1);
        out += u"<row r=\""_s + rowNumber + u"\">"_s;
        for (qsizetype c = 0; c < row.size(); ++c) {
            out += u"<c r=\""_s + letters[c] + rowNumber
                   + u"\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"_s;
            appendCellText(out, row[c]);
            out += u"</t></is></c>"_s;
        }
        out += u"</row>"_s;
    }
    out += u"</sheetData></worksheet>"_s;
    return out;
}

} // namespace

QString csv(const Table &table)
{
    QString out;
    out += QChar(0xFEFF);
    for (qsizetype r = 0; r < table.size(); ++r) {
        if (r > 0)
            out += u"\r\n"_s;
        const QStringList &row = table[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += u',';
            out += u'"';
            QString cell = row[c];
            out += cell.replace(u"\""_s, u"\"\""_s);
            out += u'"';
        }
    }
    return out;
}

QByteArray workbook(const Table &table)
{
    const QString contentTypes =
        xmlDeclaration
        + u"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          u"<Default Extension=\"rels\" "
          u"ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          u"<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          u"<Override PartName=\"/xl/workbook.xml\" "
          u"ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
          u"<Override PartName=\"/xl/worksheets/sheet1.xml\" "
          u"ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
          u"</Types>"_s;
    const QString rootRelationships =
        xmlDeclaration + u"<Relationships xmlns=\""_s + packageRelationshipsNamespace
        + u"\"><Relationship Id=\"rId1\" Type=\""_s + relationshipsNamespace
        + u"/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"_s;
    const QString workbookPart =
        xmlDeclaration + u"<workbook xmlns=\""_s + mainNamespace + u"\" xmlns:r=\""_s
        + relationshipsNamespace + u"\"><sheets><sheet name=\""_s + xml(L10n::tr(u"Scénario"_s))
        + u"\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"_s;
    const QString workbookRelationships =
        xmlDeclaration + u"<Relationships xmlns=\""_s + packageRelationshipsNamespace
        + u"\"><Relationship Id=\"rId1\" Type=\""_s + relationshipsNamespace
        + u"/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"_s;
    return StoredZip::archive({
        {u"[Content_Types].xml"_s, contentTypes},
        {u"_rels/.rels"_s, rootRelationships},
        {u"xl/workbook.xml"_s, workbookPart},
        {u"xl/_rels/workbook.xml.rels"_s, workbookRelationships},
        {u"xl/worksheets/sheet1.xml"_s, worksheet(table)},
    });
}

QString column(int number)
{
    QString letters;
    while (number > 0) {
        letters.prepend(QChar(u'A' + (number - 1) % 26));
        number = (number - 1) / 26;
    }
    return letters;
}

QString xml(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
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

QString numberText(double value)
{
    // Whole numbers below 2^53 print exactly; larger ones keep the shortest exponent form.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return QString::number(value, 'f', 0) + u".0"_s;
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString withLineFeeds(const QString &text)
{
    if (!text.contains(u'\r'))
        return text;
    QString out = text;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (out[i] == u'\r' && (i + 1 == n || out[i + 1] != u'\n'))
            out[i] = u'\n';
    }
    return out;
}

} // namespace lumetra::ScenarioExporter
