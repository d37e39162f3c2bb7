/*
 * Sends formulas to a helper process one at a time and turns its framed replies back into images.
 * typeset() records the job, starts a helper if none is held and writes the request; readReplies()
 * passes the matching image to complete(), which clears the job and calls back. Timeouts, lost
 * processes and unreadable replies go through letHelperGo(true) first, then complete() with an
 * empty image. m_process names the current helper only; one let go stays a child object until it
 * finishes or the destructor ends it.
 */
#include "richtext/views/KaTeXTypesetter.h"

#include <QCoreApplication>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// A helper let go finishes the formula it is on; past this it is ended.
constexpr int kLetGoMs = 5000;

} // namespace

KaTeXTypesetter::Helper KaTeXTypesetter::installedHelper()
{
    // Only the application's own folder: never the search path nor the environment.
    Helper helper;
    helper.program = QCoreApplication::applicationDirPath() + u"/lumetra-typesetter"_s;
    return helper;
}

KaTeXTypesetter::KaTeXTypesetter(QObject *parent)
    : KaTeXTypesetter(installedHelper(), parent)
{
}

KaTeXTypesetter::KaTeXTypesetter(Helper helper, QObject *parent)
    : QObject(parent)
    , m_helper(std::move(helper))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(m_helper.timeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (!m_job)
            return;
        // A helper that does not answer in time may be stuck: the next formula gets a new one.
        letHelperGo(true);
        complete({});
    });
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_helper.idleMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (!m_job)
            letHelperGo(false);
    });
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { letHelperGo(false); });
}

KaTeXTypesetter::~KaTeXTypesetter()
{
    // A helper still running ends with it, without calling back into what is being destroyed.
    for (QProcess *process : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        disconnect(process, nullptr, this, nullptr);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

qint64 KaTeXTypesetter::helperId() const { return m_process ? m_process->processId() : 0; }

void KaTeXTypesetter::typeset(const FormulaImageKey &key, Done done)
{
    m_idle.stop();
    m_job = Job{++m_nextId, key, std::move(done)};
    m_timeout.start();
    if (!m_process)
        startHelper();
    // A start that fails at once may already have cleared m_process and answered the job through
    // the lost handler, so the helper is tested again before the write.
    if (m_process)
        m_process->write(TypesetterFrames::encode(TypesetterFrames::Request{m_job->id, key}));
}

void KaTeXTypesetter::startHelper()
{
    auto *process = new QProcess(this);
    m_process = process;
    // A fresh reader, so that half a frame left by the previous helper is not joined to this one's
    // first bytes.
    m_reader = {};
    process->setProgram(m_helper.program);
    process->setArguments(m_helper.arguments);
    // The web engine's diagnostics go where the application's go.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        if (process == m_process)
            readReplies();
    });
    // A crash can raise both errorOccurred and finished. The first clears m_process, so the second
    // no longer matches and cannot fail a later formula.
    const auto lost = [this, process] {
        if (process != m_process)
            return;
        letHelperGo(true);
        if (m_job)
            complete({});
    };
    connect(process, &QProcess::errorOccurred, this, lost);
    connect(process, &QProcess::finished, this, lost);
    process->start(QIODevice::ReadWrite);
}

void KaTeXTypesetter::readReplies()
{
    m_reader.append(m_process->readAllStandardOutput());
    // One read may bring several frames or only part of one; without a whole payload the loop ends
    // until more output arrives. m_process is tested each round because ending the helper clears
    // it.
    while (m_process) {
        const std::optional<QByteArray> payload = m_reader.take();
        if (!payload)
            break;
        std::optional<TypesetterFrames::Reply> reply;
        if (m_job)
            reply = TypesetterFrames::readReply(*payload, m_job->key.devicePixelRatio);
        // A frame that arrives while no job waits also ends here, since reply is then unset, as
        // does an answer carrying another request's id.
        if (!reply || reply->id != m_job->id) {
            qWarning("lumetra-typesetter: a reply that cannot be read; the helper is ended");
            letHelperGo(true);
            if (m_job)
                complete({});
            return;
        }
        complete(std::move(reply->image));
    }
    if (m_process && m_reader.broken()) {
        qWarning("lumetra-typesetter: a frame over the limit; the helper is ended");
        letHelperGo(true);
        if (m_job)
            complete({});
    }
}

void KaTeXTypesetter::letHelperGo(bool kill)
{
    QProcess *process = m_process;
    m_process = nullptr;
    m_idle.stop();
    if (!process)
        return;
    disconnect(process, nullptr, this, nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    if (kill) {
        process->kill();
        return;
    }
    // The end of its input tells the helper to quit.
    process->closeWriteChannel();
    // The timer is bound to the process: if that finishes and is deleted within the 5000 ms, the
    // call is dropped.
    QTimer::singleShot(kLetGoMs, process, [process] { process->kill(); });
}

void KaTeXTypesetter::complete(FormulaImage image)
{
    m_timeout.stop();
    // The job is moved out and cleared before the callback, so done may call typeset() again at
    // once without its new job being erased here. The idle timer starts earlier for the same
    // reason: typeset() can then stop it.
    Done done = std::move(m_job->done);
    m_job.reset();
    if (m_process)
        m_idle.start();
    done(std::move(image));
}

} // namespace lumetra
