#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace lumetra {

class Scenario;

// The one door through which file bytes become a scenario.
namespace ScenarioImporter {

// Larger files are refused before anything is decoded.
inline constexpr qsizetype maximumBytes = 20'000'000;

// The importable file extensions, in the order the open panels offer them.
QStringList contentTypes();

// What an import read and could not place: a document's paragraphs with no session or
// activity to go to, a table's columns of no field.
struct Report
{
    qsizetype droppedParagraphs = 0;
    // A table's columns that held text the scenario has no place for.
    QStringList ignoredColumns;
};
// The sentence that tells the user, empty when everything was taken.
QString notice(const Report &report);

// Chooses the reader by the file name's extension and ends with the model's lenient decoding.
// Throws the readers' and the decoder's errors unchanged.
Scenario decode(QByteArrayView data, const QString &filename);
Scenario decode(QByteArrayView data, const QString &filename, Report *report);

// Reads at most one byte more than the limit from a regular file (folders, FIFOs and devices are
// refused before any read). Throws ScenarioError.
QByteArray readFile(const QString &path);
// readFile(), then decode() with the path's file name.
Scenario decodeFile(const QString &path, Report *report = nullptr);

// UTF-16 by byte-order mark, else strict UTF-8; one leading U+FEFF dropped; line ends to LF.
QString text(QByteArrayView bytes);

// A native scenario, a student-instructions export or an LDJ export. `native` tells whether the
// file was the application's own format, the only one that may carry a sync identity.
Scenario json(QByteArrayView bytes, bool *native = nullptr);
// The same; for a native file taken as it was parsed, also the size of its pretty form, counted
// while parsing (else -1).
Scenario json(QByteArrayView bytes, bool *native, qsizetype *prettySize);

} // namespace ScenarioImporter
} // namespace lumetra
