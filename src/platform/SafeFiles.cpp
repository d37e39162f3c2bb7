#include "platform/SafeFiles.h"

#include "model/L10n.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The system's reason, in the interface language for the usual ones.
QString systemReason(int error)
{
    switch (error) {
    case ENOSPC:
        return L10n::tr(u"Le disque est plein."_s);
    case EDQUOT:
        return L10n::tr(u"Le quota de disque est dépassé."_s);
    case EACCES:
    case EPERM:
        return L10n::tr(u"Accès refusé."_s);
    case EROFS:
        return L10n::tr(u"Le disque est en lecture seule."_s);
    case ENOENT:
        return L10n::tr(u"Le dossier n’existe pas."_s);
    case EFBIG:
        return L10n::tr(u"Le fichier est trop volumineux."_s);
    case ENAMETOOLONG:
        return L10n::tr(u"Le nom est trop long."_s);
    case EIO:
        return L10n::tr(u"Erreur d’entrée-sortie."_s);
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString displayName(const QString &path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void failWrite(const QString &path, int error)
{
    if (error == EEXIST)
        throw FileError(
            L10n::fmt(u"Un fichier nommé « %@ » existe déjà."_s, QFileInfo(path).fileName()));
    throw FileError(
        L10n::fmt(u"Impossible d’écrire « %@ » : %@"_s, displayName(path), systemReason(error)));
}

// Writes everything and flushes it to the disk; the errno of the failure, else 0.
int writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        written += n;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The new name itself must reach the disk too.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A sibling temporary file, created empty with the permissions a new document gets: the
// kernel applies the umask (and a default ACL) to 0644, as for writeNew.
int openSibling(const QByteArray &target, QByteArray &temporary)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray stem = target.left(slash + 1) + '.' + target.mid(slash + 1) + '.';
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary = stem + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            return fd;
        error = errno;
    }
    errno = error;
    return -1;
}

// Gives the written temporary file its name without replacing anything there: a hard link, or a
// rename with no-replace on file systems without links. 0 or the errno.
int nameWithoutReplacing(const QByteArray &temporary, const QByteArray &target)
{
    if (::link(temporary.constData(), target.constData()) == 0) {
        ::unlink(temporary.constData());
        return 0;
    }
    const int error = errno;
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != EMLINK)
        return error;
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(),
                    RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
}

SafeFiles::FileStamp stampOf(const struct stat &st)
{
    return {true, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// A link keeps pointing at the document: the file it names is the one replaced.
QByteArray replacedFile(const QString &path)
{
    const QFileInfo info(path);
    return QFile::encodeName(info.isSymLink() && info.exists() ? info.canonicalFilePath()
                                                               : info.absoluteFilePath());
}

// A file without any write permission was marked read-only by someone, and is kept even from a
// user whom the system would let write it (root); so is a file this user may not write, which
// a rename in a shared folder would replace all the same.
bool refusesWrites(const QByteArray &target, const struct stat &existing)
{
    return (existing.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0;
}

} // namespace

using SafeFiles::FileStamp;

FileChangedError FileChangedError::about(const QString &path)
{
    return FileChangedError(L10n::fmt(
        u"« %@ » a été modifié par une autre application : vos modifications n’y ont pas été "
        u"enregistrées."_s,
        QFileInfo(path).fileName()));
}

void SafeFiles::writeNew(const QString &path, const QByteArray &bytes)
{
    // A crash mid-write must not leave a torn file under the final name: the bytes go to a
    // nameless or hidden sibling first, reach the disk, and only then get the name.
    const QByteArray target = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const QByteArray folder = target.left(std::max<qsizetype>(target.lastIndexOf('/'), 1));
    struct stat existing;
    if (::lstat(target.constData(), &existing) == 0)
        failWrite(path, EEXIST);

    const int anonymous = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (anonymous >= 0) {
        int error = writeAll(anonymous, bytes);
        if (error == 0) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(anonymous);
            error = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(),
                             AT_SYMLINK_FOLLOW) == 0
                        ? 0
                        : errno;
        }
        ::close(anonymous);
        if (error == 0) {
            syncFolder(folder);
            return;
        }
        // Without /proc the named sibling below still works.
        if (error != ENOENT && error != EPERM && error != EXDEV)
            failWrite(path, error);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        failWrite(path, errno);
    }

    QByteArray temporary;
    const int fd = openSibling(target, temporary);
    if (fd < 0)
        failWrite(path, errno);
    int error = writeAll(fd, bytes);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = nameWithoutReplacing(temporary, target);
    if (error != 0) {
        ::unlink(temporary.constData());
        failWrite(path, error);
    }
    syncFolder(folder);
}

FileStamp SafeFiles::stamp(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampOf(st);
}

FileStamp SafeFiles::writeReplacing(const QString &path, const QByteArray &bytes,
                                    const std::optional<FileStamp> &unchangedSince)
{
    const QByteArray target = replacedFile(path);
    const QByteArray folder = target.left(std::max<qsizetype>(target.lastIndexOf('/'), 1));
    struct stat existing;
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && refusesWrites(target, existing))
        failWrite(path, EACCES);
    QByteArray temporary;
    const int fd = openSibling(target, temporary);
    if (fd < 0)
        failWrite(path, errno);
    if (exists)
        ::fchmod(fd, existing.st_mode & 07777);
    int error = writeAll(fd, bytes);
    struct stat written;
    if (error == 0 && ::fstat(fd, &written) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // Checked once the bytes are on the disk, so that little time is left for another writer.
    if (error == 0 && unchangedSince) {
        const FileStamp now = stamp(QFile::decodeName(target));
        if (now.exists && now != *unchangedSince) {
            ::unlink(temporary.constData());
            throw FileChangedError::about(path);
        }
    }
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        failWrite(path, error);
    }
    syncFolder(folder);
    return stampOf(written);
}

bool SafeFiles::isReadOnly(const QString &path)
{
    const QByteArray target = replacedFile(path);
    struct stat existing;
    if (::stat(target.constData(), &existing) != 0)
        return false;
    const QByteArray folder = target.left(std::max<qsizetype>(target.lastIndexOf('/'), 1));
    return refusesWrites(target, existing) || ::access(folder.constData(), W_OK | X_OK) != 0;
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
