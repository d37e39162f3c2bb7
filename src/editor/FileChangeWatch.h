#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace lumetra {

// Tells when the file at a path may have changed, whoever wrote it. Its folder is watched too:
// a save that renames a new file over this one (as this application and most others save) ends
// the watch of the file it replaced. Bursts of changes are told once they settle.
class FileChangeWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int settleDelayMs = 100;
    // A folder that never stops changing still gets its file checked this often.
    static constexpr int longestDelayMs = 1000;

    explicit FileChangeWatch(QObject *parent = nullptr);

    // Watches that path from now on; an empty path stops watching.
    void watch(const QString &path);
    QString path() const { return m_path; }

signals:
    // Something changed at the path or in its folder; the file may be as it was.
    void changed();

private:
    void noticed();
    void rewatchFile();

    // Made only while watching: each holds a system watch handle, and those are few.
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_settle;
    QElapsedTimer m_waiting;
    QString m_path;
};

} // namespace lumetra
