#pragma once

#include "model/UserError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumetra {

// The bytes of an export on their way to the file the user chose.
struct ExportedFile
{
    QByteArray data;
    QString type;
    QString name;

    bool operator==(const ExportedFile &) const = default;

    // Generic data only, read and written.
    static QStringList readableContentTypes();
    static QStringList writableContentTypes();

    // Writes `data` as one regular file at `path`, whatever its name; the old file stays intact
    // until the new one is complete, and a link keeps pointing at it. Throws ExportedFileError
    // when it cannot be written.
    void write(const QString &path) const;
    // `data` is the file's contents (empty when it is not a regular file), `type` its content
    // type, `name` "scenario".
    static ExportedFile read(const QString &path);
};

class ExportedFileError : public UserError
{
public:
    using UserError::UserError;
};

} // namespace lumetra
