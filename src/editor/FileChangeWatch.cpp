/*
 * Turns raw inotify events for one folder and one file into a single delayed signal. watch() opens
 * a fresh descriptor, and a socket notifier on it calls readPending(), which drains the queue,
 * picks out what concerns the watched name and follows a rename within the folder. Relevant events
 * reach noticed(), which runs the settle timer; when that fires, the file watch is renewed before
 * changed() goes out.
 */
#include "editor/FileChangeWatch.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace lumetra {

namespace {

constexpr std::uint32_t folderEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE |
                                       IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                       IN_MOVE_SELF;
// The file itself too, for a link whose target lives in another folder.
constexpr std::uint32_t fileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;

} // namespace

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

FileChangeWatch::~FileChangeWatch() { stop(); }

void FileChangeWatch::stop()
{
    // The notifier must go before the descriptor it listens on is closed.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folderWatch = -1;
    m_fileWatch = -1;
    m_moveCookie.reset();
    m_movedTo.clear();
}

void FileChangeWatch::watch(const QString &path)
{
    stop();
    m_settle.stop();
    m_waiting.invalidate();
    m_path = path;
    if (m_path.isEmpty())
        return;
    const QFileInfo info(m_path);
    m_folder = info.absolutePath();
    m_name = QFile::encodeName(info.fileName());
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_folderWatch =
        ::inotify_add_watch(m_fd, QFile::encodeName(m_folder).constData(), folderEvents);
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FileChangeWatch::readPending);
    rewatchFile();
}

void FileChangeWatch::readPending()
{
    if (m_fd < 0)
        return;
    alignas(inotify_event) char buffer[4096];
    bool seen = false;
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty queue ends the loop here instead of hanging
        // the caller.
        if (count <= 0)
            break;
        for (ssize_t at = 0; at < count;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // The kernel dropped events, so a change to the file can't be ruled out.
                seen = true;
                continue;
            }
            if (event->wd == m_fileWatch) {
                seen = true;
                continue;
            }
            if (event->len == 0) {
                // The folder itself went away or was moved.
                seen = true;
                continue;
            }
            const bool ours = std::strcmp(event->name, m_name.constData()) == 0;
            // A rename arrives as two events sharing a cookie: "a.json" moved from with cookie 7,
            // then "b.json" moved to with cookie 7, makes m_movedTo the folder's "b.json".
            if (ours && (event->mask & IN_MOVED_FROM)) {
                m_moveCookie = event->cookie;
            } else if (!ours && (event->mask & IN_MOVED_TO) && m_moveCookie == event->cookie) {
                m_movedTo = m_folder + u'/' + QFile::decodeName(event->name);
                m_moveCookie.reset();
                seen = true;
            } else if (ours && (event->mask & IN_MOVED_TO)) {
                // Another file took the name: the rename seen before is not where this one is.
                m_moveCookie.reset();
            }
            seen = seen || ours;
        }
    }
    if (seen)
        noticed();
}

void FileChangeWatch::noticed()
{
    if (!m_waiting.isValid())
        m_waiting.start();
    // Each event restarts the 100 ms wait until the burst is 1000 ms old; after that a running
    // timer is left alone, so events every 50 ms still give a signal by about 1100 ms.
    if (m_waiting.elapsed() < longestDelayMs || !m_settle.isActive())
        m_settle.start();
}

// A file replaced by a rename is no longer watched: the new one at the path is.
void FileChangeWatch::rewatchFile()
{
    if (m_fd < 0)
        return;
    const int watch = ::inotify_add_watch(m_fd, QFile::encodeName(m_path).constData(), fileEvents);
    m_fileWatch = watch >= 0 ? watch : -1;
}

} // namespace lumetra
