#pragma once

#include "ai/clients/AIProvider.h"
#include "ai/clients/NativeProcessRun.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace lumetra {

class CancelToken;

struct ClaudeCodeAccount
{
    std::optional<QString> email;

    friend bool operator==(const ClaudeCodeAccount &, const ClaudeCodeAccount &) = default;
};

// The Claude Code command-line tool, run once per request; the application never holds a Claude
// credential. Main-thread operations.
namespace ClaudeCodeClient {

inline constexpr double statusTimeout = 20;
inline constexpr double signInTimeout = 600;
inline constexpr double helpTimeout = 20;

// The places looked at, in order; the first executable file wins (no PATH search).
QStringList executableCandidates();
// Throws ScenarioError when no candidate is executable.
QString executable();
// An allow-listed copy of the given environment for the child.
ProcessEnvironment environment(const ProcessEnvironment &base);

QCoro::Task<std::optional<ClaudeCodeAccount>> account(QPointer<CancelToken> token = {});
std::optional<ClaudeCodeAccount> account(const NativeProcessResult &status);
QCoro::Task<ClaudeCodeAccount> signIn(QPointer<CancelToken> token = {});
QCoro::Task<bool> supportsEffort(QString executable, QPointer<CancelToken> token = {});
// The system text travels in a private file, never on the command line where other local users
// could read it.
QStringList generationArguments(const QString &model, const QString &systemFile,
                                const std::optional<QString> &effort);
double generationTimeout(AIEffort effort);
QCoro::Task<QString> generate(QString model, AIEffort effort, QString system, QString prompt,
                              QPointer<CancelToken> token = {});
QString response(const NativeProcessResult &result);

// Tests point the fixed system folders (/usr/local/bin, /usr/bin) elsewhere and forget the
// remembered effort answers.
void setSystemDirectoriesForTesting(std::optional<QStringList> directories);
void resetEffortSupportForTesting();

} // namespace ClaudeCodeClient

} // namespace lumetra
