"""Writes the benchmark inputs of office-vs-peers.sh into the given folder."""
import random
import sys
import zipfile
from pathlib import Path

out = Path(sys.argv[1])
rng = random.Random(20)
words = ["séance", "activité", "lecture", "débat", "écriture", "groupe", "consigne", "projet",
         "élève", "texte", "carte", "volcan", "récit", "calcul", "atelier", "bilan"]


def text(n):
    return " ".join(rng.choice(words) for _ in range(n))


# Four entries of 20,000,000 bytes of text, deflated.
with zipfile.ZipFile(out / "four.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(4):
        chunks, size = [], 0
        while size < 20_000_000:
            line = (text(12) + "\n").encode()
            chunks.append(line)
            size += len(line)
        z.writestr(f"part{i}.txt", b"".join(chunks)[:20_000_000])

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
CT = '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>{}</Types>'


def para(t, style=None):
    ppr = f'<w:pPr><w:pStyle w:val="{style}"/></w:pPr>' if style else ""
    return (f'<w:p>{ppr}<w:r><w:rPr><w:sz w:val="22"/></w:rPr><w:t xml:space="preserve">{t} </w:t>'
            f'</w:r><w:r><w:rPr><w:b/></w:rPr><w:t>{text(3)}</w:t></w:r></w:p>')


def cell(t):
    return f'<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr>{para(t)}</w:tc>'


# 5,000 paragraphs: a title, 50 moments of 4 activities, each with a field table and text.
body, count, moment = [para("Scénario de référence", "Title")], 1, 0
while count < 5000:
    moment += 1
    body.append(para(f"{moment}. {text(3)}", "Heading1"))
    count += 1
    for a in range(1, 5):
        body.append(para(f"{moment}.{a} {text(2)}", "Heading2"))
        body.append('<w:tbl><w:tr>' + cell("Durée") + cell("Groupe") + '</w:tr><w:tr>' +
                    cell(str(rng.randint(5, 60))) + cell("Binômes") + '</w:tr></w:tbl>')
        count += 5
        for _ in range(18):
            if count >= 5000:
                break
            body.append(para(text(14)))
            count += 1
document = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document {W}><w:body>'
            + "".join(body) + '<w:sectPr/></w:body></w:document>')
with zipfile.ZipFile(out / "paragraphs.docx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", CT.format(
        '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>'))
    z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    z.writestr("word/document.xml", document)

# 100,000 rows of 10 columns (header included): three shared-string columns, seven numbers.
# Cells carry no reference, which keeps the sheet part under the 20,000,000-byte entry limit.
strings, index = [], {}


def shared(s):
    if s not in index:
        index[s] = len(strings)
        strings.append(s)
    return f'<c t="s"><v>{index[s]}</v></c>'


header = ["session_index", "session_title", "activity_index", "activity_title",
          "duration_minutes", "activity_description", "aias", "learning_days", "learning_hours",
          "learning_minutes"]
rows = ['<row>' + "".join(shared(h) for h in header) + '</row>']
titles = [text(2) for _ in range(400)]
descriptions = [text(8) for _ in range(1500)]
for r in range(1, 100_000):
    rows.append(f'<row><c><v>{r // 25 + 1}</v></c>{shared(titles[(r // 25) % 400])}'
                f'<c><v>{r % 25 + 1}</v></c>{shared(titles[r % 400])}<c><v>{r % 60 + 5}</v></c>'
                f'{shared(descriptions[r % 1500])}<c><v>{r % 5 + 1}</v></c><c><v>0</v></c>'
                f'<c><v>{r % 8}</v></c><c><v>{r % 60}</v></c></row>')
sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
         + "".join(rows) + '</sheetData></worksheet>')
assert len(sheet.encode()) <= 20_000_000, len(sheet.encode())
sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
       + "".join(f'<si><t>{s}</t></si>' for s in strings) + '</sst>')
with zipfile.ZipFile(out / "rows.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", CT.format(
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'))
    z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Scénario" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    z.writestr("xl/worksheets/sheet1.xml", sheet)
    z.writestr("xl/sharedStrings.xml", sst)
