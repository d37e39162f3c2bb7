#include "site/sync/SiteSyncDisk.h"

#include "model/L10n.h"
#include "model/ScenarioDocument.h"
#include "model/SyncDocumentIdentity.h"
#include "platform/SafeFiles.h"
#include "site/account/SiteJSON.h"
#include "site/account/SiteSyncAPI.h"
#include "site/account/SiteSyncError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

[[noreturn]] void fail(const QString &path)
{
    throw FileError(L10n::fmt(u"« %@ » n’a pas pu être enregistré : %@."_s, path,
                              QString::fromLocal8Bit(::strerror(errno))));
}

// Creates the folder and its missing parents, each 0700. A file in the way fails here, before
// anything is queued that would write into it.
void makeFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString walked;
    for (const QString &part : absolute.split(u'/', Qt::SkipEmptyParts)) {
        walked += u'/' + part;
        const QByteArray name = QFile::encodeName(walked);
        if (::mkdir(name.constData(), 0700) == 0)
            continue;
        if (errno != EEXIST)
            fail(walked);
        struct stat found;
        if (::stat(name.constData(), &found) != 0)
            fail(walked);
        if (!S_ISDIR(found.st_mode)) {
            errno = ENOTDIR;
            fail(walked);
        }
    }
}

void setMode(const QString &path, mode_t mode)
{
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        fail(path);
}

void syncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Written beside the target, given its permissions, and only then renamed over it: the file
// never shows under its name with other permissions, and a kill leaves old or new whole.
void writePrivate(const QString &path, const QByteArray &bytes)
{
    const QString staged = path + u".new"_s;
    SafeFiles::writeReplacing(staged, bytes);
    setMode(staged, 0600);
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0)
        fail(path);
    syncFolder(QFileInfo(path).absolutePath());
}

QByteArray compact(const JSONValue &value) { return value.toJson({.pretty = false}); }

// The state file written as writePrivate() does, but record by record, each encoded only as it
// goes out: an account of thousands of designs is never held a second time as one text. The
// bytes are those of the archive encoded whole. False, with nothing written, when `superseded`
// answers true between two records.
bool writeState(const QString &path, const SiteSyncArchive &archive,
                const std::function<bool()> &superseded)
{
    const QByteArray empty =
        compact(SiteSyncArchive{archive.version, archive.account, {}, archive.generation}.toJSON());
    // Keys come sorted and the records are followed only by the version, so the last match is
    // the member itself: a quote inside a text is written escaped.
    const QByteArray member = "\"records\":[]";
    const qsizetype at = empty.lastIndexOf(member);
    if (at < 0) {
        writePrivate(path, compact(archive.toJSON()));
        return true;
    }
    const QString staged = path + u".new"_s;
    const QByteArray name = QFile::encodeName(staged);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        fail(staged);
    QByteArray pending = empty.left(at + member.size() - 1);
    bool written = ::fchmod(fd, 0600) == 0;
    const auto flush = [&](bool last) {
        constexpr qsizetype chunk = 1 << 20;
        if (!written || (!last && pending.size() < chunk))
            return;
        qsizetype done = 0;
        while (written && done < pending.size()) {
            const ssize_t n =
                ::write(fd, pending.constData() + done, size_t(pending.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                errno = EIO;
            written = n > 0;
            done += n > 0 ? n : 0;
        }
        pending.clear();
    };
    for (qsizetype i = 0; i < archive.records.size() && written; ++i) {
        if (superseded()) {
            ::close(fd);
            ::unlink(name.constData());
            return false;
        }
        if (i > 0)
            pending += ',';
        pending += compact(archive.records.at(i).toJSON());
        flush(false);
    }
    pending += empty.mid(at + member.size() - 1);
    flush(true);
    written = written && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(name.constData());
        errno = error;
        fail(staged);
    }
    if (::rename(name.constData(), QFile::encodeName(path).constData()) != 0)
        fail(path);
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

struct Checkpoint
{
    QUuid generation;
    SiteSyncRecord record;

    QByteArray encode() const
    {
        return compact(JSONObject{{u"generation"_s, SyncDocumentIdentity::uuidText(generation)},
                                  {u"record"_s, record.toJSON()}});
    }
    static Checkpoint decode(const QByteArray &bytes)
    {
        const JSONObject object = SiteJSON::parseObject(bytes);
        const std::optional<QUuid> generation =
            SyncDocumentIdentity::parseCanonicalUuid(SiteJSON::text(object, u"generation"_s));
        if (!generation)
            SiteJSON::unreadable();
        return {*generation, SiteSyncRecord::fromJSON(SiteJSON::required(object, u"record"_s))};
    }
};

} // namespace

// One serial worker with the tickets and generations that its work items test under the lock.
class SiteSyncDisk::Queue
{
public:
    Queue()
        : m_thread([this] { run(); })
    {
    }
    ~Queue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void post(std::function<void()> work)
    {
        {
            std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(work));
        }
        m_wake.notify_one();
    }
    // Runs after everything queued before; its exception reaches the caller.
    void runAndWait(std::function<void()> work)
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        post([work = std::move(work), done] {
            try {
                work();
                done->set_value();
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        });
        finished.get();
    }

    quint64 reserve(const QString &file)
    {
        std::lock_guard lock(m_state);
        m_tickets.insert(file, ++m_nextTicket);
        return m_nextTicket;
    }
    void setGeneration(const QString &key, const std::optional<QUuid> &generation)
    {
        std::lock_guard lock(m_state);
        if (generation)
            m_generations.insert(key, *generation);
        else
            m_generations.remove(key);
    }
    quint64 reserveWrite(const QString &key)
    {
        std::lock_guard lock(m_state);
        m_writeTickets.insert(key, ++m_nextTicket);
        return m_nextTicket;
    }
    bool newestWrite(quint64 ticket, const QString &key)
    {
        std::lock_guard lock(m_state);
        return m_writeTickets.value(key) == ticket;
    }
    // Only a complete write, never a read, makes up for a lost checkpoint or write; an older
    // write that lands after a newer one was asked for leaves the verdict to the newer one.
    void written(quint64 ticket, const QString &key)
    {
        std::lock_guard lock(m_state);
        if (m_writeTickets.value(key) == ticket)
            m_lost.remove(key);
    }
    // A complete write failed: checkpoints of its generation would add to a state file that is
    // not on disk, so none lands until a complete write does.
    void writeFailed(const QString &key, const QUuid &generation)
    {
        std::lock_guard lock(m_state);
        m_lost.insert(key);
        if (m_generations.value(key) == generation)
            m_generations.remove(key);
    }
    bool lands(quint64 ticket, const QString &file, const QUuid &generation, const QString &key)
    {
        std::lock_guard lock(m_state);
        return m_tickets.value(file) == ticket && m_generations.contains(key) &&
               m_generations.value(key) == generation;
    }
    // A checkpoint or complete write failed: the account's next change must be a complete write.
    void lose(const QString &key)
    {
        std::lock_guard lock(m_state);
        m_lost.insert(key);
    }
    bool lost(const QString &key) const
    {
        std::lock_guard lock(m_state);
        return m_lost.contains(key);
    }

    // The complete write of an account waiting on the queue, which a newer one replaces rather
    // than queues behind it: however far the queue falls behind a run of changes, it holds one
    // snapshot of the list to write, not one per change. True when none was waiting: the
    // caller then queues the item that takes it.
    struct Pending
    {
        QList<SiteSyncRecord> records;
        std::function<void(const QList<SiteSyncRecord> &)> write;
        QUuid generation;
    };
    bool stage(const QString &key, Pending pending, std::optional<Pending> *replaced)
    {
        std::lock_guard lock(m_state);
        const auto found = m_pending.find(key);
        if (found != m_pending.end()) {
            *replaced = std::exchange(found->second, std::move(pending));
            return false;
        }
        m_pending.emplace(key, std::move(pending));
        return true;
    }
    std::optional<Pending> takePending(const QString &key)
    {
        std::lock_guard lock(m_state);
        const auto found = m_pending.find(key);
        if (found == m_pending.end())
            return std::nullopt;
        Pending taken = std::move(found->second);
        m_pending.erase(found);
        return taken;
    }

    // Lists let go of wait for the queue to drop them, a few at most: past those the caller
    // drops its own, rather than the queue piling up every list of a run of changes.
    bool retire(QList<SiteSyncRecord> &records, bool *post)
    {
        std::lock_guard lock(m_state);
        if (m_retired.size() >= kMaxRetired)
            return false;
        m_retired.push_back(std::move(records));
        *post = !m_draining;
        m_draining = true;
        return true;
    }
    std::vector<QList<SiteSyncRecord>> takeRetired()
    {
        std::lock_guard lock(m_state);
        m_draining = false;
        return std::exchange(m_retired, {});
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
                if (m_work.empty())
                    return;
                work = std::move(m_work.front());
                m_work.pop_front();
            }
            work();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stopping = false;

    mutable std::mutex m_state;
    quint64 m_nextTicket = 0;
    QHash<QString, quint64> m_tickets;
    QHash<QString, quint64> m_writeTickets;
    QHash<QString, QUuid> m_generations;
    QSet<QString> m_lost;
    std::map<QString, Pending> m_pending;
    static constexpr size_t kMaxRetired = 2;
    std::vector<QList<SiteSyncRecord>> m_retired;
    bool m_draining = false;

    std::thread m_thread;
};

std::shared_ptr<SiteSyncDisk> SiteSyncDisk::open(const QString &directory)
{
    static std::mutex guard;
    static QHash<QString, std::weak_ptr<SiteSyncDisk>> open;
    const QString key = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    std::lock_guard lock(guard);
    if (std::shared_ptr<SiteSyncDisk> existing = open.value(key).lock())
        return existing;
    open.removeIf([](const auto &entry) { return entry.value().expired(); });
    std::shared_ptr<SiteSyncDisk> made(new SiteSyncDisk(key));
    open.insert(key, made);
    return made;
}

SiteSyncDisk::SiteSyncDisk(QString directory)
    : m_directory(std::move(directory))
    , m_queue(std::make_unique<Queue>())
{
}

SiteSyncDisk::~SiteSyncDisk() = default;

QString SiteSyncDisk::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/SiteSync"_s;
}

QString SiteSyncDisk::accountFolder(const SiteSyncAccount &account) const
{
    return m_directory + u'/' + SiteSyncAPI::accountKey(account.key);
}

QString SiteSyncDisk::stateFile(const SiteSyncAccount &account) const
{
    return accountFolder(account) + u"/state.json"_s;
}

QString SiteSyncDisk::checkpointFile(const QUuid &id, const SiteSyncAccount &account) const
{
    return accountFolder(account) + u"/Checkpoints/"_s + SyncDocumentIdentity::uuidText(id) +
           u".json"_s;
}

void SiteSyncDisk::setGeneration(const QString &key, const std::optional<QUuid> &generation)
{
    if (generation)
        m_generations.insert(key, *generation);
    else
        m_generations.remove(key);
    m_queue->setGeneration(key, generation);
}

QList<SiteSyncRecord> SiteSyncDisk::read(const SiteSyncAccount &account)
{
    m_queue->runAndWait([] {});
    const QString path = stateFile(account);
    if (!QFileInfo::exists(path))
        return {};
    const QByteArray bytes = SafeFiles::read(path);
    SiteSyncArchive archive;
    try {
        archive = SiteSyncArchive::fromJSON(JSONValue::parse(bytes));
        QSet<QUuid> ids;
        for (const SiteSyncRecord &record : archive.records)
            ids.insert(record.id);
        if ((archive.version != 1 && archive.version != 2) ||
            (archive.version == 2 && !archive.generation) || archive.account.key != account.key ||
            ids.size() != archive.records.size())
            SiteJSON::unreadable();
    } catch (const UserError &) {
        // Kept for whoever wants to look at it; the next complete write starts a new file.
        const QString aside = accountFolder(account) + u"/state-refused-"_s +
                              QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss-zzz"_s) +
                              u".json"_s;
        SafeFiles::moveNoReplace(path, aside);
        throw FileError(L10n::fmt(u"L’état de synchronisation du compte « %@ » est illisible ; il "
                                  u"a été mis de côté dans « %@ »."_s,
                                  account.label, aside));
    }
    if (!archive.generation) {
        setGeneration(account.key, std::nullopt);
        return archive.records;
    }
    setGeneration(account.key, archive.generation);
    QSet<QUuid> applied;
    for (SiteSyncRecord &record : archive.records) {
        const QString file = checkpointFile(record.id, account);
        if (!QFileInfo::exists(file))
            continue;
        std::optional<Checkpoint> checkpoint;
        try {
            checkpoint = Checkpoint::decode(SafeFiles::read(file));
            if (checkpoint->record.id != record.id)
                SiteJSON::unreadable();
        } catch (const UserError &) {
            // One damaged record must not keep the account's others from opening: it keeps the
            // state file's copy, and the file is kept for whoever wants to look at it.
            const QString aside =
                accountFolder(account) + u"/checkpoint-refused-"_s +
                SyncDocumentIdentity::uuidText(record.id) + u'-' +
                QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss-zzz"_s) + u".json"_s;
            QString kept = aside;
            try {
                SafeFiles::moveNoReplace(file, aside);
            } catch (const UserError &) {
                // Left where it is: the next complete write drops it.
                kept = file;
            }
            m_notices.append(L10n::fmt(u"Une sauvegarde intermédiaire d’un scénario du compte "
                                       u"« %@ » est illisible ; elle a été mise de côté dans "
                                       u"« %@ » et la version précédente est utilisée."_s,
                                       account.label, kept));
            continue;
        }
        if (checkpoint->generation != *archive.generation)
            continue;
        record = checkpoint->record;
        applied.insert(record.id);
    }
    m_checkpointed.insert(account.key, applied);
    return archive.records;
}

QStringList SiteSyncDisk::takeNotices() { return std::exchange(m_notices, {}); }

std::function<void(const QList<SiteSyncRecord> &)>
SiteSyncDisk::completeWrite(const SiteSyncAccount &account, const QUuid &generation)
{
    makeFolder(accountFolder(account));
    m_checkpointed.remove(account.key);
    Queue *queue = m_queue.get();
    const quint64 ticket = queue->reserveWrite(account.key);
    // Every complete write runs on the queue, so none lands over a newer one, and a checkpoint
    // queued after it finds its state file on disk.
    return [queue, ticket, generation, account, state = stateFile(account),
            checkpoints = QString(accountFolder(account) + u"/Checkpoints"_s)](
               const QList<SiteSyncRecord> &records) {
        if (!queue->newestWrite(ticket, account.key))
            return;
        if (!writeState(state, SiteSyncArchive{2, account, records, generation},
                        [&] { return !queue->newestWrite(ticket, account.key); }))
            return;
        queue->written(ticket, account.key);
        QDir(checkpoints).removeRecursively();
    };
}

void SiteSyncDisk::write(const QList<SiteSyncRecord> &records, const SiteSyncAccount &account)
{
    const QUuid generation = QUuid::createUuid();
    auto work = completeWrite(account, generation);
    try {
        m_queue->runAndWait([&] { work(records); });
    } catch (...) {
        // It overtook any background write still queued, which then never lands either.
        m_queue->lose(account.key);
        throw;
    }
    setGeneration(account.key, generation);
}

void SiteSyncDisk::writeInBackground(QList<SiteSyncRecord> records, const SiteSyncAccount &account)
{
    const QUuid generation = QUuid::createUuid();
    auto work = completeWrite(account, generation);
    // Checkpoints from here on belong to the new state file and are queued after it: behind the
    // waiting write that this one replaces, if any, as behind a new one.
    setGeneration(account.key, generation);
    Queue *queue = m_queue.get();
    std::optional<Queue::Pending> replaced;
    const bool post = queue->stage(
        account.key, Queue::Pending{std::move(records), std::move(work), generation}, &replaced);
    if (replaced)
        release(std::move(replaced->records));
    if (!post)
        return;
    m_queue->post([queue, key = account.key] {
        const std::optional<Queue::Pending> pending = queue->takePending(key);
        if (!pending)
            return;
        try {
            pending->write(pending->records);
        } catch (...) {
            queue->writeFailed(key, pending->generation);
        }
    });
}

bool SiteSyncDisk::failed(const SiteSyncAccount &account) const
{
    return m_queue->lost(account.key);
}

qsizetype SiteSyncDisk::checkpointsSinceWrite(const SiteSyncAccount &account) const
{
    return m_checkpointed.value(account.key).size();
}

void SiteSyncDisk::flush()
{
    m_queue->runAndWait([] {});
}

void SiteSyncDisk::release(QList<SiteSyncRecord> records)
{
    if (!records.isDetached())
        return;
    bool post = false;
    if (!m_queue->retire(records, &post))
        return;
    if (post) {
        Queue *queue = m_queue.get();
        m_queue->post([queue] { queue->takeRetired(); });
    }
}

bool SiteSyncDisk::checkpointWith(const SiteSyncRecord &record, const SiteSyncAccount &account,
                                  bool background)
{
    const auto found = m_generations.constFind(account.key);
    if (found == m_generations.constEnd() || m_queue->lost(account.key))
        return false;
    const QUuid generation = *found;
    const QString file = checkpointFile(record.id, account);
    const QString key = account.key;
    Queue *queue = m_queue.get();
    const quint64 ticket = queue->reserve(file);
    m_checkpointed[key].insert(record.id);
    auto land = [=] {
        if (!queue->lands(ticket, file, generation, key))
            return;
        const QByteArray bytes = Checkpoint{generation, record}.encode();
        if (!queue->lands(ticket, file, generation, key))
            return;
        makeFolder(QFileInfo(file).absolutePath());
        SafeFiles::writeReplacing(file, bytes);
    };
    if (!background) {
        m_queue->runAndWait(land);
        return true;
    }
    m_queue->post([=] {
        try {
            land();
        } catch (...) {
            queue->lose(key);
        }
    });
    return true;
}

bool SiteSyncDisk::checkpoint(const SiteSyncRecord &record, const SiteSyncAccount &account)
{
    return checkpointWith(record, account, false);
}

bool SiteSyncDisk::checkpointInBackground(const SiteSyncRecord &record,
                                          const SiteSyncAccount &account)
{
    return checkpointWith(record, account, true);
}

QString SiteSyncDisk::workingFile(const SiteSyncRecord &record, const SiteSyncAccount &account)
{
    const QString folder = accountFolder(account) + u"/Documents"_s;
    makeFolder(folder);
    const QString file = folder + u'/' + SyncDocumentIdentity::uuidText(record.id) + u".json"_s;
    writePrivate(file, ScenarioDocument::data(record.local,
                                              SyncDocumentIdentity{record.id, account.key}, false));
    return file;
}

void SiteSyncDisk::removeWorkingFile(const QUuid &id, const SiteSyncAccount &account)
{
    const QString file =
        accountFolder(account) + u"/Documents/"_s + SyncDocumentIdentity::uuidText(id) + u".json"_s;
    if (QFileInfo::exists(file) && !QFile::remove(file))
        fail(file);
}

} // namespace lumetra
