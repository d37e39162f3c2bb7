#pragma once

#include "model/UserError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lumetra {

// A file operation that failed; the message names the file and the system's reason.
class FileError : public UserError
{
public:
    using UserError::UserError;
};

// A replacement refused because the file is no longer the version it was read as.
class FileChangedError : public FileError
{
public:
    using FileError::FileError;
    // The message that names the file and says that the edits did not reach it.
    static FileChangedError about(const QString &path);
};

// File writes and moves that never overwrite what the user already has.
namespace SafeFiles {

// One version of a file, told apart without reading it: a save that renames a new file over it
// changes the inode, a write in place the size or the time of change.
struct FileStamp
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const FileStamp &other) const = default;
};

// The version at the path now (links followed).
FileStamp stamp(const QString &path);

// Creates the file and writes the bytes; fails when anything exists at the path.
void writeNew(const QString &path, const QByteArray &bytes);
// Replaces the file's content atomically (write to a sibling, then rename over) and returns the
// version written. A file marked read-only is refused, even where its folder would let a
// rename replace it. With `unchangedSince`, a file found there as another version at the last
// moment is left as it is (FileChangedError); a file gone meanwhile is written again.
FileStamp writeReplacing(const QString &path, const QByteArray &bytes,
                         const std::optional<FileStamp> &unchangedSince = std::nullopt);
// The file exists and writeReplacing() would refuse it or its folder.
bool isReadOnly(const QString &path);
// Moves a file to a path that must be free; an existing target is never replaced, even when
// it appears between a check and the move.
void moveNoReplace(const QString &from, const QString &to);
// Moves the file to the freedesktop trash; false when it could not.
bool moveToTrash(const QString &path);
// The whole file; throws FileError when it cannot be read.
QByteArray read(const QString &path);

} // namespace SafeFiles

} // namespace lumetra
