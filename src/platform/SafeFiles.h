#pragma once

#include "model/UserError.h"

#include <QByteArray>
#include <QString>

namespace lumetra {

// A file operation that failed; the message names the file and the system's reason.
class FileError : public UserError
{
public:
    using UserError::UserError;
};

// File writes and moves that never overwrite what the user already has.
namespace SafeFiles {

// Creates the file and writes the bytes; fails when anything exists at the path.
void writeNew(const QString &path, const QByteArray &bytes);
// Replaces the file's content atomically (write to a sibling, then rename over).
void writeReplacing(const QString &path, const QByteArray &bytes);
// Moves a file to a path that must be free; an existing target is never replaced, even when
// it appears between a check and the move.
void moveNoReplace(const QString &from, const QString &to);
// Moves the file to the freedesktop trash; false when it could not.
bool moveToTrash(const QString &path);
// The whole file; throws FileError when it cannot be read.
QByteArray read(const QString &path);

} // namespace SafeFiles

} // namespace lumetra
