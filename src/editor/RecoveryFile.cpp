#include "editor/RecoveryFile.h"

#include "platform/SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QString lockPath(const QString &path) { return path + u".lock"_s; }

// Files of this process stay out of the orphans even once a document lets its lock go.
struct MadeHere
{
    QMutex mutex;
    QSet<QString> paths;

    void add(const QString &path)
    {
        const QMutexLocker locker(&mutex);
        paths.insert(path);
    }
    bool contains(const QString &path)
    {
        const QMutexLocker locker(&mutex);
        return paths.contains(path);
    }
};

MadeHere &madeHere()
{
    static MadeHere made;
    return made;
}

std::unique_ptr<QLockFile> lockFor(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(lockPath(path));
    // Only a lock whose process ended is taken over, however old it is.
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

RecoveryFile::RecoveryFile()
    : m_path(folder() + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".json"_s)
{
    madeHere().add(m_path);
}

RecoveryFile::RecoveryFile(QString path, std::unique_ptr<QLockFile> lock)
    : m_path(std::move(path))
    , m_lock(std::move(lock))
{
    madeHere().add(m_path);
}

RecoveryFile::~RecoveryFile() = default;

QString RecoveryFile::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/Recovery"_s;
}

void RecoveryFile::hold()
{
    if (m_lock && m_lock->isLocked())
        return;
    QDir().mkpath(folder());
    m_lock = lockFor(m_path);
    // Without the lock another launch could offer the work while it is being done here; the
    // file is still written, since losing the work would be worse.
    m_lock->tryLock(0);
}

void RecoveryFile::write(const QByteArray &bytes)
{
    hold();
    SafeFiles::writeReplacing(m_path, bytes);
}

void RecoveryFile::remove()
{
    QFile::remove(m_path);
    if (m_lock)
        m_lock->unlock();
}

QByteArray RecoveryFile::read() const { return SafeFiles::read(m_path); }

std::vector<std::unique_ptr<RecoveryFile>> RecoveryFile::orphans()
{
    QFileInfoList files = QDir(folder()).entryInfoList({u"*.json"_s}, QDir::Files, QDir::Time);
    std::reverse(files.begin(), files.end());
    std::vector<std::unique_ptr<RecoveryFile>> found;
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        if (madeHere().contains(path))
            continue;
        std::unique_ptr<QLockFile> lock = lockFor(path);
        if (!lock->tryLock(0))
            continue;
        found.push_back(std::unique_ptr<RecoveryFile>(new RecoveryFile(path, std::move(lock))));
    }
    return found;
}

} // namespace lumetra
