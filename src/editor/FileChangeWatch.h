#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

namespace lumetra {

// Tells when the file at a path may have changed, whoever wrote it, and where it went when it
// was renamed within its folder (as another copy of this application renames a file after its
// title). The folder is watched, not only the file: a save that renames a new file over this
// one (as this application and most others save) ends the watch of the file it replaced.
// Bursts of changes are told once they settle.
class FileChangeWatch : public QObject
{
    Q_OBJECT

public:
    static constexpr int settleDelayMs = 100;
    // A file that never stops changing still gets checked this often.
    static constexpr int longestDelayMs = 1000;

    explicit FileChangeWatch(QObject *parent = nullptr);
    ~FileChangeWatch() override;

    // Watches that path from now on; an empty path stops watching.
    void watch(const QString &path);
    QString path() const { return m_path; }

    // Takes in what the system has told so far, without waiting for the event loop: a check
    // made right after another process moved the file then knows where it went.
    void readPending();
    // The path the file was last renamed to in its folder, as the system told it, since the
    // watch began; empty when it was not renamed.
    QString movedTo() const { return m_movedTo; }

signals:
    // Something changed at the path; the file may be as it was.
    void changed();

private:
    void stop();
    void noticed();
    void rewatchFile();

    // Open only while watching: each is a system watch handle, and those are few.
    int m_fd = -1;
    int m_folderWatch = -1;
    int m_fileWatch = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_settle;
    QElapsedTimer m_waiting;
    QString m_path;
    QString m_folder;
    QByteArray m_name;
    std::optional<std::uint32_t> m_moveCookie;
    QString m_movedTo;
};

} // namespace lumetra
