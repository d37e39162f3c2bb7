#include "editor/FileChangeWatch.h"

#include <QFileInfo>

namespace lumetra {

FileChangeWatch::FileChangeWatch(QObject *parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleDelayMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_waiting.invalidate();
        rewatchFile();
        emit changed();
    });
}

void FileChangeWatch::watch(const QString &path)
{
    m_watcher.reset();
    m_settle.stop();
    m_waiting.invalidate();
    m_path = path;
    if (m_path.isEmpty())
        return;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &FileChangeWatch::noticed);
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this,
            &FileChangeWatch::noticed);
    m_watcher->addPath(QFileInfo(m_path).absolutePath());
    rewatchFile();
}

void FileChangeWatch::noticed()
{
    if (!m_waiting.isValid())
        m_waiting.start();
    if (m_waiting.elapsed() < longestDelayMs || !m_settle.isActive())
        m_settle.start();
}

// A file replaced by a rename is no longer watched: the new one at the path is.
void FileChangeWatch::rewatchFile()
{
    if (m_watcher && !m_watcher->files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher->addPath(m_path);
}

} // namespace lumetra
