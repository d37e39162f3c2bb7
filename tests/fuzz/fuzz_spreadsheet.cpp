// The spreadsheet reader. An input whose first byte is odd is a raw package; otherwise its text,
// split at lines "--", gives the worksheet, shared strings, workbook and relationships parts of
// a valid archive, so that mutations reach the XML rather than dying at the CRC check.
#include "formats/StoredZip.h"
#include "import/ScenarioOfficeReader.h"
#include "model/UserError.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        if (data[0] % 2 == 1) {
            lumetra::ScenarioOfficeReader::spreadsheet(rest);
            return 0;
        }
        QStringList parts = QString::fromUtf8(rest).split(u"\n--\n"_s);
        const QString defaults[] = {
            u"<worksheet><sheetData><row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>"
            u"</sheetData></worksheet>"_s,
            u"<sst><si><t>N° de séance</t></si><si><t>Titre de la séance</t></si></sst>"_s,
            u"<workbook xmlns:r=\"r\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>"_s,
            u"<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
            u"Target=\"worksheets/sheet1.xml\"/></Relationships>"_s};
        for (qsizetype i = parts.size(); i < 4; ++i)
            parts << defaults[i];
        const QByteArray package = lumetra::StoredZip::archive({
            {u"xl/worksheets/sheet1.xml"_s, parts[0]},
            {u"xl/sharedStrings.xml"_s, parts[1]},
            {u"xl/workbook.xml"_s, parts[2]},
            {u"xl/_rels/workbook.xml.rels"_s, parts[3]},
        });
        lumetra::ScenarioOfficeReader::spreadsheet(package);
    } catch (const lumetra::UserError &) {
    }
    return 0;
}
