/*
 * Keeps the list of scenario files in step with the save folder. reload() hands a worker the
 * folder path, a copy of the cache and a cancel flag; scan() rereads the files that changed, and
 * finish() takes the result back in the scanner's own thread. One scan is current at a time:
 * starting another cancels it and raises the epoch, so a late result finds no match and is
 * dropped.
 */
#include "library/LocalFolderScanner.h"

#include "model/L10n.h"
#include "model/ScenarioFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

LocalFolderScanner::LocalFolderScanner(QObject *parent)
    : QObject(parent)
    , m_folderSource([] { return ScenarioFolder::current(); })
{
}

LocalFolderScanner::~LocalFolderScanner() { cancelRunning(); }

void LocalFolderScanner::setFolderSource(std::function<std::optional<QString>()> source)
{
    m_folderSource = std::move(source);
}

void LocalFolderScanner::cancelRunning()
{
    if (!m_running)
        return;
    // scan() polls this flag, which it shares with the scanner through a shared_ptr, so setting it
    // stays valid even when the scanner is being destroyed.
    m_running->cancelled->store(true);
    QFutureWatcher<ScanResult> *watcher = m_running->watcher;
    // Cuts the link to finish() before the watcher is left to delete itself when its scan ends.
    watcher->disconnect(this);
    // The worker holds only copies; it ends on its own and its result is dropped.
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    // Covers a scan that is already over; calling deleteLater twice on one object is harmless.
    if (watcher->isFinished())
        watcher->deleteLater();
    // As a child, the watcher would be deleted along with the scanner instead of at the end of its
    // scan.
    watcher->setParent(nullptr);
    m_running.reset();
}

void LocalFolderScanner::reload()
{
    // Read before cancelRunning() resets the state, so that replacing one scan by another does not
    // announce scanning again.
    const bool wasScanning = isScanning();
    cancelRunning();
    const std::optional<QString> folder = m_folderSource ? m_folderSource() : std::nullopt;
    if (!folder) {
        const bool changed = !m_files.isEmpty();
        m_files.clear();
        m_cache.clear();
        if (wasScanning)
            emit scanningChanged(false);
        if (changed)
            emit filesChanged();
        return;
    }
    auto running = std::make_unique<Running>();
    running->epoch = ++m_epoch;
    running->cancelled = std::make_shared<std::atomic_bool>(false);
    running->watcher = new QFutureWatcher<ScanResult>(this);
    const quint64 epoch = running->epoch;
    // Connected before setFuture(), so that a scan ending at once is still noticed. The epoch is
    // captured by value to tell this scan from later ones.
    connect(running->watcher, &QFutureWatcherBase::finished, this,
            [this, epoch] { finish(epoch); });
    // The language is read here and put in force again inside the worker, so that problem texts
    // created there use it.
    const std::optional<QString> language = L10n::languageOverride();
    running->watcher->setFuture(QtConcurrent::run(
        [folder = *folder, cache = m_cache, cancelled = running->cancelled, language] {
            L10n::Scope scope(language);
            return scan(folder, cache, *cancelled);
        }));
    m_running = std::move(running);
    if (!wasScanning)
        emit scanningChanged(true);
}

void LocalFolderScanner::finish(quint64 epoch)
{
    if (!m_running || m_running->epoch != epoch)
        return;
    ScanResult result = m_running->watcher->result();
    m_running->watcher->deleteLater();
    m_running.reset();
    // A scan that is not ok leaves the previous list and cache in place. A good one replaces the
    // cache even when the list is unchanged.
    if (result.ok) {
        m_cache = std::move(result.cache);
        m_lastRead = result.read;
        // Unchanged lists share their storage with the cache's copies: compare before publishing.
        if (!(result.files == m_files)) {
            m_files = std::move(result.files);
            emit scanningChanged(false);
            emit filesChanged();
            return;
        }
    }
    emit scanningChanged(false);
}

LocalFolderScanner::ScanResult LocalFolderScanner::scan(const QString &folder,
                                                        const Cache &previous,
                                                        const std::atomic_bool &cancelled)
{
    ScanResult result;
    const QDir dir(folder);
    if (!dir.exists() || !QFileInfo(folder).isReadable())
        return result;
    const QFileInfoList entries = dir.entryInfoList(
        {u"*.json"_s}, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::NoSort);
    struct Job
    {
        QFileInfo info;
        const CacheEntry *known = nullptr;
        LocalScenarioFile file;
    };
    std::vector<Job> jobs;
    jobs.reserve(size_t(entries.size()));
    for (const QFileInfo &info : entries) {
        if (info.suffix().compare(u"json"_s, Qt::CaseInsensitive) != 0)
            continue;
        Job job{info, nullptr, {}};
        // Both size and date must match for a cached file to be reused. The lookup by absolute
        // path works because read() stores that same path as the url under which results are
        // cached.
        if (auto it = previous.constFind(info.absoluteFilePath());
            it != previous.cend() && it->size == info.size() && it->modified == info.lastModified())
            job.known = &*it;
        jobs.push_back(std::move(job));
    }
    // These pointers aim into jobs, so jobs must not grow or be reordered from here on.
    std::vector<Job *> toRead;
    for (Job &job : jobs) {
        if (job.known)
            job.file = job.known->file;
        else
            toRead.push_back(&job);
    }
    const std::optional<QString> language = L10n::languageOverride();
    // Files are read in parallel, each task writing to its own job alone, so no lock is needed.
    // The flag is tested before each file: after a cancel, reads under way finish and the rest are
    // skipped.
    QtConcurrent::blockingMap(toRead, [&cancelled, language](Job *job) {
        if (cancelled.load())
            return;
        L10n::Scope scope(language);
        job->file = LocalScenarioFile::read(job->info.absoluteFilePath(), job->info.size(),
                                            job->info.lastModified());
    });
    // Must come before the results are gathered, since jobs skipped by a cancel hold a blank file
    // with no url.
    if (cancelled.load())
        return result;
    result.read = int(toRead.size());
    result.files.reserve(qsizetype(jobs.size()));
    for (Job &job : jobs) {
        // The cache takes its copy first, because the next line moves the file out of the job.
        result.cache.insert(job.file.url, {job.info.size(), job.info.lastModified(), job.file});
        result.files.append(std::move(job.file));
    }
    std::stable_sort(result.files.begin(), result.files.end(),
                     [](const LocalScenarioFile &a, const LocalScenarioFile &b) {
                         if (a.modified != b.modified)
                             return a.modified > b.modified;
                         // The path breaks ties between equal dates. The listing is unsorted, and
                         // finish() compares whole lists, so a varying order would pass for a
                         // change.
                         return a.url < b.url;
                     });
    result.ok = true;
    return result;
}

} // namespace lumetra
