/*
 * Moves export bytes between memory and disk: writing goes through SafeFiles and turns its errors
 * into ExportedFileError, while reading never reports a failure.
 */
#include "platform/ExportedFile.h"

#include "model/L10n.h"
#include "platform/SafeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace lumetra {

QStringList ExportedFile::readableContentTypes() { return {u"application/octet-stream"_s}; }

QStringList ExportedFile::writableContentTypes() { return {u"application/octet-stream"_s}; }

void ExportedFile::write(const QString &path) const
{
    // What stands in the way is named plainly; any other failure gives the system's reason.
    const QFileInfo target(path);
    // A missing target is fine, as it will be created; an existing directory or device is refused
    // before anything is written.
    if (target.exists() && !target.isFile())
        throw ExportedFileError(
            L10n::fmt(u"Impossible d’écrire le fichier « %@ »."_s, target.fileName()));
    try {
        SafeFiles::writeReplacing(path, data);
    } catch (const FileError &error) {
        throw ExportedFileError(error.message());
    }
}

ExportedFile ExportedFile::read(const QString &path)
{
    ExportedFile result;
    result.name = u"scenario"_s;
    const QFileInfo info(path);
    result.type = QMimeDatabase().mimeTypeForFile(info).name();
    // If the file is not regular or cannot be opened, data stays empty, so a caller cannot tell
    // this from an empty file.
    if (info.isFile()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            result.data = file.readAll();
    }
    return result;
}

} // namespace lumetra
