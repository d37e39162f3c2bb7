#include "platform/SafeFiles.h"

#include "model/L10n.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString displayName(const QString &path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void failWrite(const QString &path, int error)
{
    if (error == EEXIST)
        throw FileError(
            L10n::fmt(u"Un fichier nommé « %@ » existe déjà."_s, QFileInfo(path).fileName()));
    throw FileError(
        L10n::fmt(u"Impossible d’écrire « %@ » : %@"_s, displayName(path), systemReason(error)));
}

} // namespace

void SafeFiles::writeNew(const QString &path, const QByteArray &bytes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        failWrite(path, errno);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            // The file is ours (O_EXCL): a partial copy would only mislead.
            ::unlink(native.constData());
            failWrite(path, error);
        }
        written += n;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(native.constData());
        failWrite(path, error);
    }
}

void SafeFiles::writeReplacing(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(
            L10n::fmt(u"Impossible d’écrire « %@ » : %@"_s, displayName(path), file.errorString()));
}

void SafeFiles::moveNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int error = 0;
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return;
    error = errno;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
        // File systems without the flag: a hard link refuses an existing target just the same.
        if (::link(source.constData(), target.constData()) == 0) {
            if (::unlink(source.constData()) == 0)
                return;
            error = errno;
            ::unlink(target.constData());
        } else {
            error = errno;
        }
    }
    if (error == EEXIST)
        throw FileError(
            L10n::fmt(u"Un fichier nommé « %@ » existe déjà."_s, QFileInfo(to).fileName()));
    throw FileError(L10n::fmt(u"Impossible de déplacer « %@ » vers « %@ » : %@"_s,
                              displayName(from), displayName(to), systemReason(error)));
}

bool SafeFiles::moveToTrash(const QString &path) { return QFile::moveToTrash(path); }

QByteArray SafeFiles::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            L10n::fmt(u"Impossible de lire « %@ » : %@"_s, displayName(path), file.errorString()));
    return file.readAll();
}

} // namespace lumetra
