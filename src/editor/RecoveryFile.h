#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QLockFile;

namespace lumetra {

// Where untitled work waits for a file of its own: one file per untitled document in the
// application's data folder, written like an autosave and held by a lock while its process
// runs. The file outlives a crash or a kill; a later launch finds it among the orphans, whose
// process ended before the document was saved or discarded.
class RecoveryFile
{
public:
    // A file of this process for a new document; nothing is on disk before the first write.
    RecoveryFile();
    // Releases the lock; the file stays for the next launch.
    ~RecoveryFile();
    RecoveryFile(const RecoveryFile &) = delete;
    RecoveryFile &operator=(const RecoveryFile &) = delete;

    QString path() const { return m_path; }
    // Replaces the content safely; throws FileError.
    void write(const QByteArray &bytes);
    // The document was saved or discarded: the work is no longer to recover.
    void remove();
    // Throws FileError.
    QByteArray read() const;

    static QString folder();
    // The files of the processes that ended, oldest first, each now held by this process. The
    // files that this process made are never among them.
    static std::vector<std::unique_ptr<RecoveryFile>> orphans();

private:
    RecoveryFile(QString path, std::unique_ptr<QLockFile> lock);
    void hold();

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace lumetra
