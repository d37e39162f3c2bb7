#include "platform/ExportedFile.h"

#include "model/L10n.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace lumetra {

QStringList ExportedFile::readableContentTypes() { return {u"application/octet-stream"_s}; }

QStringList ExportedFile::writableContentTypes() { return {u"application/octet-stream"_s}; }

void ExportedFile::write(const QString &path) const
{
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
    if (!written) {
        file.cancelWriting();
        throw ExportedFileError(
            L10n::fmt(u"Impossible d’écrire le fichier « %@ »."_s, QFileInfo(path).fileName()));
    }
}

ExportedFile ExportedFile::read(const QString &path)
{
    ExportedFile result;
    result.name = u"scenario"_s;
    const QFileInfo info(path);
    result.type = QMimeDatabase().mimeTypeForFile(info).name();
    if (info.isFile()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            result.data = file.readAll();
    }
    return result;
}

} // namespace lumetra
