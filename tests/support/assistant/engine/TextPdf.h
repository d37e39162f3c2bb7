/*
 * Assembles a PDF in memory from a list of object bodies, where an object's number is its place in
 * the list counted from 1. The catalog, page tree and font come first, then a page and its content
 * stream per page. Offsets noted while writing feed the cross-reference table at the end.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumetra::test {

// A plain PDF of text pages in the standard Helvetica font, optionally padded with an unused
// stream to reach a size; enough for pdfium to extract every line.
inline QByteArray textPdf(int pages, int linesPerPage, qsizetype padTo = 0)
{
    QList<QByteArray> objects;
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray kids;
    // Page p is object 4 + 2p and its text 5 + 2p, so two pages give "4 0 R 6 0 R ". The loop
    // below must append in that order.
    for (int p = 0; p < pages; ++p)
        kids += QByteArray::number(4 + 2 * p) + " 0 R ";
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) +
                   " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int p = 0; p < pages; ++p) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                       QByteArray::number(5 + 2 * p) +
                       " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        // The ' operator moves down 11 points before it shows its text, so the first line sits at
        // 789 and the 72nd at 8; later ones fall below the page.
        QByteArray content = "BT /F1 9 Tf 40 800 Td 11 TL\n";
        for (int l = 0; l < linesPerPage; ++l)
            content += "(Page " + QByteArray::number(p + 1) + " ligne " +
                       QByteArray::number(l + 1) + " du programme de sciences) '\n";
        content += "ET";
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" +
                       content + "\nendstream");
    }
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    auto append = [&](const QByteArray &body) {
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    for (const QByteArray &body : objects)
        append(body);
    // An estimate for the padding's wrapper, the table and the trailer, so the file ends near
    // padTo, not exactly on it.
    const qsizetype overhead = 200 + 20 * (offsets.size() + 1);
    if (padTo > out.size() + overhead) {
        const qsizetype length = padTo - out.size() - overhead;
        append("<< /Length " + QByteArray::number(length) + " >>\nstream\n" +
               QByteArray(length, 'x') + "\nendstream");
    }
    const qsizetype xref = out.size();
    // The count includes the free entry 0. Entries must be exactly 20 bytes, hence the ten padded
    // digits and the space before the newline.
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace lumetra::test
