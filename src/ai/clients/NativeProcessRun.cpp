/*
 * Runs a command-line tool in its own process group, with its input and output in a private
 * folder, and reports the result to an awaiting coroutine. The run object owns the process and two
 * timers, and its signal handlers all lead to finish(), which records one outcome and wakes the
 * coroutine. A time-out or cancellation only asks the process group to end; the outcome is settled
 * once the process has really finished. The folder is deleted when the coroutine ends, so the
 * output is read into memory before that.
 */
#include "ai/clients/NativeProcessRun.h"

#include "ai/clients/ClaudeCodeClient.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/CancelToken.h"
#include "platform/SafeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QUuid>
#include <qcoro/qcorosignal.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

double g_timeScale = 1.0;

int scaledMilliseconds(double seconds)
{
    const double ms = seconds * 1000.0 * g_timeScale;
    // Clamped because converting a double beyond the int range is undefined. At scale 1, 20
    // seconds gives 20000; at scale 0.01 it gives 200.
    return ms > double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(ms);
}

FileError systemFileError(const QString &path, int error,
                          const QString &format = u"Impossible d’écrire « %@ » : %@"_s)
{
    return FileError(L10n::fmt(format, QDir::toNativeSeparators(path),
                               QString::fromLocal8Bit(std::strerror(error))));
}

// The whole group: a tool that started helpers of its own takes them down with it.
void signalGroup(qint64 pid, int signal)
{
    if (pid <= 0)
        return;
    // A negative pid addresses the process group. If that fails, for instance because the child
    // has not yet made its group, the signal goes to the process alone.
    if (::kill(-pid_t(pid), signal) != 0)
        ::kill(pid_t(pid), signal);
}

} // namespace

PrivateWorkDirectory::PrivateWorkDirectory(const QString &prefix)
{
    const QString path =
        QDir(QDir::tempPath())
            .filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // mkdir fails on an existing path, so a folder made by someone else is never adopted. m_path
    // is set only after success.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        throw systemFileError(path, errno);
    m_path = path;
}

PrivateWorkDirectory::~PrivateWorkDirectory()
{
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

QString PrivateWorkDirectory::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = QDir(m_path).filePath(name);
    // O_EXCL makes an existing name an error, so each name can be written once per folder and
    // nothing already there is overwritten or followed.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw systemFileError(path, errno);
    qsizetype written = 0;
    // write may accept fewer bytes than asked, so the loop continues from the count so far; an
    // interrupted call is simply repeated.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved first because close may change errno.
            const int error = errno;
            ::close(fd);
            throw systemFileError(path, error);
        }
        written += n;
    }
    ::close(fd);
    return path;
}

ProcessEnvironment NativeProcessRun::systemEnvironment()
{
    ProcessEnvironment map;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &key : system.keys())
        map.insert(key, system.value(key));
    return map;
}

ProcessEnvironment NativeProcessRun::allowListedEnvironment(const ProcessEnvironment &base)
{
    static const QStringList names{
        u"HOME"_s,        u"USER"_s,       u"LOGNAME"_s,  u"PATH"_s,          u"TMPDIR"_s,
        u"LANG"_s,        u"LC_ALL"_s,     u"SHELL"_s,    u"SSL_CERT_FILE"_s, u"SSL_CERT_DIR"_s,
        u"HTTPS_PROXY"_s, u"HTTP_PROXY"_s, u"NO_PROXY"_s,
    };
    ProcessEnvironment child;
    for (const QString &name : names) {
        if (base.contains(name))
            child.insert(name, base.value(name));
    }
    // An empty entry would mean the current folder.
    QStringList path{u"/usr/local/bin"_s, u"/usr/bin"_s, u"/bin"_s};
    path << base.value(u"PATH"_s).split(u':', Qt::SkipEmptyParts);
    child.insert(u"PATH"_s, path.join(u':'));
    return child;
}

void NativeProcessRun::setTimeScale(double scale) { g_timeScale = scale; }

double NativeProcessRun::timeScale() { return g_timeScale; }

QCoro::Task<NativeProcessResult>
NativeProcessRun::run(QString executable, QStringList arguments, QByteArray input,
                      double timeoutSeconds, std::optional<ProcessEnvironment> environment,
                      QString serviceName, QPointer<CancelToken> token)
{
    // Declared before the run object, so it is destroyed after it: the process object is gone
    // before its files are deleted.
    PrivateWorkDirectory directory;
    const QString inputPath = directory.writeFile(u"input"_s, input);
    // Created empty in advance so that it has 0600 permissions; the child's output is then
    // appended to this existing file.
    const QString outputPath = directory.writeFile(u"output"_s, {});

    if (token && token->isCancelled())
        throw CancellationError();

    std::unique_ptr<NativeProcessRun> self(new NativeProcessRun);
    NativeProcessRun *run = self.get();
    run->m_outputPath = outputPath;
    run->m_serviceName = serviceName;

    QProcess &process = run->m_process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setWorkingDirectory(directory.path());
    process.setStandardInputFile(inputPath);
    process.setStandardOutputFile(outputPath, QIODevice::Append);
    process.setStandardErrorFile(QProcess::nullDevice());
    // A map given by the caller is used exactly as it is; the allow-list applies only when none is
    // given.
    const ProcessEnvironment childEnvironment =
        environment ? *environment : ClaudeCodeClient::environment(systemEnvironment());
    QProcessEnvironment env;
    for (auto it = childEnvironment.cbegin(); it != childEnvironment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    // Own process group, so a stop reaches the helpers too; the file-size limit stops a runaway
    // writer at the cap instead of after it has filled the disk.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        struct rlimit limit;
        // One byte above the accepted size, so a writer stopped here can leave 20,000,001 bytes,
        // which complete() recognises as too large. At exactly 20,000,000 the output is still
        // accepted.
        limit.rlim_cur = rlim_t(maximumOutputSize + 1);
        limit.rlim_max = rlim_t(maximumOutputSize + 1);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
    });

    run->m_timer.setSingleShot(true);
    run->m_timer.setInterval(scaledMilliseconds(timeoutSeconds));
    QObject::connect(&run->m_timer, &QTimer::timeout, run, [run] {
        run->m_timedOut = true;
        run->stop();
    });
    run->m_killTimer.setSingleShot(true);
    run->m_killTimer.setInterval(scaledMilliseconds(killGraceMilliseconds / 1000.0));
    QObject::connect(&run->m_killTimer, &QTimer::timeout, run, [run] {
        if (run->m_process.state() != QProcess::NotRunning)
            signalGroup(run->m_process.processId(), SIGKILL);
    });
    // The time-out counts from the actual start of the child, not from the request to launch it.
    QObject::connect(&process, &QProcess::started, run, [run] { run->m_timer.start(); });
    QObject::connect(&process, &QProcess::finished, run, [run] { run->complete(); });
    QObject::connect(&process, &QProcess::errorOccurred, run, [run](QProcess::ProcessError error) {
        // Only a failed launch ends the run here, because no finished signal follows it. A crash
        // also emits finished, which goes through complete().
        if (error != QProcess::FailedToStart)
            return;
        run->finish(std::make_exception_ptr(ScenarioError::invalid(L10n::fmt(
            u"Impossible de lancer %@. Vérifiez son installation."_s, run->m_serviceName))));
    });
    QMetaObject::Connection cancelled;
    if (token)
        cancelled = QObject::connect(token, &CancelToken::cancelled, run, [run] { run->stop(); });

    process.start();
    // A failed launch may be reported during start() itself. The signal would then already be
    // past, and waiting for it would never end.
    if (!run->m_ended)
        co_await qCoro(run, &NativeProcessRun::ended);
    QObject::disconnect(cancelled);
    if (run->m_failure)
        std::rethrow_exception(run->m_failure);
    co_return std::move(*run->m_result);
}

// The first outcome stands and later calls do nothing. The fields are set before the signal, since
// emitting it can resume the coroutine that reads them.
void NativeProcessRun::finish(std::exception_ptr failure)
{
    if (m_ended)
        return;
    m_ended = true;
    m_failure = std::move(failure);
    m_timer.stop();
    m_killTimer.stop();
    emit ended();
}

// Does not finish the run: it sends SIGTERM and leaves the outcome to complete(). If the process
// is still running after the 2000 ms grace period, SIGKILL follows. A repeated stop does not
// extend a period already under way.
void NativeProcessRun::stop()
{
    m_stopped = true;
    if (m_process.state() == QProcess::NotRunning)
        return;
    signalGroup(m_process.processId(), SIGTERM);
    if (!m_killTimer.isActive())
        m_killTimer.start();
}

void NativeProcessRun::complete()
{
    if (m_ended)
        return;
    // A time-out wins over a cancellation and over any output.
    if (m_timedOut) {
        finish(std::make_exception_ptr(ScenarioError::invalid(
            L10n::fmt(u"%@ met trop de temps à répondre. Réessayez."_s, m_serviceName))));
        return;
    }
    if (m_stopped) {
        finish(std::make_exception_ptr(CancellationError()));
        return;
    }
    // Exceptions are carried to the coroutine through finish(); one escaping this signal handler
    // would leave the caller waiting.
    try {
        const QFileInfo info(m_outputPath);
        if (!info.exists())
            throw systemFileError(m_outputPath, ENOENT, u"Impossible de lire « %@ » : %@"_s);
        if (info.size() > maximumOutputSize)
            throw ScenarioError::invalid(
                L10n::fmt(u"La réponse de %@ est trop volumineuse."_s, m_serviceName));
        NativeProcessResult result;
        result.status = m_process.exitCode();
        result.output = SafeFiles::read(m_outputPath);
        m_result = std::move(result);
        finish(nullptr);
    } catch (...) {
        finish(std::current_exception());
    }
}

} // namespace lumetra
