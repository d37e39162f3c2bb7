#pragma once

#include "ai/clients/ACPFraming.h"
#include "ai/clients/AIProvider.h"
#include "ai/clients/NativeProcessRun.h"
#include "model/JSONValue.h"
#include "model/UserError.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <exception>
#include <map>
#include <memory>
#include <optional>

namespace lumetra {

class CancelToken;

// A JSON-RPC error the agent answered with.
class ACPRemoteError : public UserError
{
public:
    ACPRemoteError(qint64 code, const QString &service);
    qint64 code() const { return m_code; }
    const QString &service() const { return m_service; }

private:
    qint64 m_code = 0;
    QString m_service;
};

// One conversation with a subscription agent over the Agent Client Protocol (JSON-RPC, one
// object a line on the child's standard input and output). The client offers no file system and
// no terminal: the agent can only answer in the conversation. Main-thread object.
class ACPConnection : public QObject
{
    Q_OBJECT
public:
    // One message line with its line feed; also the most answer text one session gathers.
    static constexpr qint64 maximumMessageBytes = 20'000'000;
    static constexpr int killGraceMilliseconds = 2000;

    // On return the agent runs. Throws ScenarioError (not installed, launch refused) or FileError.
    ACPConnection(AIProvider provider, std::optional<QString> executable = std::nullopt,
                  std::optional<QStringList> arguments = std::nullopt, QObject *parent = nullptr);
    ~ACPConnection() override;

    // initialize, authenticate and session/new; returns the result of session/new.
    QCoro::Task<JSONObject> openSession(bool signIn, QPointer<CancelToken> token = {});
    // The response's result object. An error of the connection ends it for every request.
    QCoro::Task<JSONObject> request(QString method, JSONObject params, double timeoutSeconds,
                                    QPointer<CancelToken> token = {});

    const QString &sessionID() const { return m_sessionID; }
    const QString &answer() const { return m_answer; }
    const QString &directory() const { return m_directoryPath; }
    qint64 processId() const { return m_process.processId(); }
    bool isClosed() const { return m_closed; }

    // Ends the connection: every waiting request fails with the error, the agent is stopped.
    void fail(std::exception_ptr error);

signals:
    void resolved();

private:
    struct Pending
    {
        std::optional<QByteArray> result;
        std::exception_ptr error;
        std::unique_ptr<QTimer> timer;
    };

    void receive(const QByteArray &bytes);
    void failTooLarge();
    void receiveMessage(const JSONObject &message);
    void send(const JSONObject &message);
    void resolve(qint64 id, std::optional<QByteArray> result, std::exception_ptr error);
    void ended();
    void shutdown();

    AIProvider m_provider;
    QString m_service;
    QProcess m_process;
    std::unique_ptr<PrivateWorkDirectory> m_directory;
    QString m_directoryPath;
    std::map<qint64, Pending> m_pending;
    std::map<qint64, Pending> m_done;
    QTimer m_killTimer;
    qint64 m_nextID = 0;
    ACPFraming m_framing{maximumMessageBytes};
    bool m_closed = false;
    QString m_sessionID;
    QString m_answer;
};

} // namespace lumetra
