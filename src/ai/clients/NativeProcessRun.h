#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lumetra {

class CancelToken;

using ProcessEnvironment = QMap<QString, QString>;

struct NativeProcessResult
{
    int status = 0;
    QByteArray output;

    friend bool operator==(const NativeProcessResult &, const NativeProcessResult &) = default;
};

// A folder of the per-user temporary directory only this user can enter (0700), removed with
// everything in it when the value goes away.
class PrivateWorkDirectory
{
public:
    // Throws FileError when the folder cannot be made.
    explicit PrivateWorkDirectory(const QString &prefix = QStringLiteral("Lumetra-AI-"));
    ~PrivateWorkDirectory();
    PrivateWorkDirectory(const PrivateWorkDirectory &) = delete;
    PrivateWorkDirectory &operator=(const PrivateWorkDirectory &) = delete;

    const QString &path() const { return m_path; }
    // Creates a file only this user can read (0600); throws FileError.
    QString writeFile(const QString &name, const QByteArray &bytes) const;

private:
    QString m_path;
};

// Runs one command-line tool to its end. Standard input and output go through private files,
// so nothing is held in memory while the child runs; standard error is discarded.
class NativeProcessRun : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maximumOutputSize = 20'000'000;
    static constexpr int killGraceMilliseconds = 2000;

    // A non-zero exit status is a normal result. Throws ScenarioError (launch refused, time-out,
    // output too large), FileError, or CancellationError when the token is cancelled.
    static QCoro::Task<NativeProcessResult> run(QString executable, QStringList arguments,
                                                QByteArray input, double timeoutSeconds,
                                                std::optional<ProcessEnvironment> environment,
                                                QString serviceName,
                                                QPointer<CancelToken> token = {});

    // The application's own environment as a map.
    static ProcessEnvironment systemEnvironment();
    // Only the allow-listed variables of the given environment (other providers' keys among
    // the rest stay behind), with the fixed system folders ahead of its PATH.
    static ProcessEnvironment allowListedEnvironment(const ProcessEnvironment &base);

    // Tests shrink every time-out and grace period by this factor.
    static void setTimeScale(double scale);
    static double timeScale();

signals:
    void ended();

private:
    NativeProcessRun() = default;
    void complete();
    void stop();
    void finish(std::exception_ptr failure);

    QProcess m_process;
    QTimer m_timer;
    QTimer m_killTimer;
    bool m_stopped = false;
    bool m_timedOut = false;
    bool m_ended = false;
    QString m_outputPath;
    QString m_serviceName = QStringLiteral("Claude Code");
    std::optional<NativeProcessResult> m_result;
    std::exception_ptr m_failure;
};

} // namespace lumetra
