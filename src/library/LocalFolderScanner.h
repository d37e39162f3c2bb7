#pragma once

#include "library/LocalScenarioFile.h"

#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace lumetra {

// The index of the save folder's scenario files. Scans run off the main thread on a snapshot of
// the index; their result replaces `files` on the main thread, where the index has its one owner.
class LocalFolderScanner : public QObject
{
    Q_OBJECT

public:
    // What a scan knew of a file: reused while its size and date are unchanged.
    struct CacheEntry
    {
        qint64 size = 0;
        QDateTime modified;
        LocalScenarioFile file;
    };
    using Cache = QHash<QString, CacheEntry>;
    struct ScanResult
    {
        bool ok = false;
        QList<LocalScenarioFile> files;
        Cache cache;
        int read = 0;
    };

    explicit LocalFolderScanner(QObject *parent = nullptr);
    ~LocalFolderScanner() override;

    // Newest first by modification date.
    const QList<LocalScenarioFile> &files() const { return m_files; }
    bool isScanning() const { return m_running != nullptr; }
    // Files read (not taken from the index) by the last finished scan.
    int lastReadCount() const { return m_lastRead; }

    // Cancels a running scan and starts a new one of the save folder; returns at once.
    void reload();
    // Where the save folder comes from; ScenarioFolder::current() unless replaced.
    void setFolderSource(std::function<std::optional<QString>()> source);

    // The scan itself, on any thread: the ".json" files directly in the folder, hidden ones
    // skipped. Not ok when the folder cannot be listed or the scan was cancelled.
    static ScanResult scan(const QString &folder, const Cache &previous,
                           const std::atomic_bool &cancelled);

signals:
    void filesChanged();
    void scanningChanged(bool scanning);

private:
    struct Running
    {
        quint64 epoch = 0;
        std::shared_ptr<std::atomic_bool> cancelled;
        QFutureWatcher<ScanResult> *watcher = nullptr;
    };

    void finish(quint64 epoch);
    void cancelRunning();

    QList<LocalScenarioFile> m_files;
    Cache m_cache;
    std::function<std::optional<QString>()> m_folderSource;
    std::unique_ptr<Running> m_running;
    quint64 m_epoch = 0;
    int m_lastRead = 0;
};

} // namespace lumetra
