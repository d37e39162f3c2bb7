/*
 * Runs small shell scripts through NativeProcessRun as real child processes and checks what comes
 * back: status and output, or the error for a refused launch, an oversized answer, a time-out or a
 * cancellation. Every test works under its own TMPDIR, and TearDown fails it if a work folder is
 * left there, so cleanup is checked on each of these paths. The time scale is static and is put
 * back to 1.0 around each test.
 */
#include "ai/clients/NativeProcessRun.h"

#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/RunTask.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <signal.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Each test gets its own TMPDIR, so leftover work folders can be counted.
class NativeProcessRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        NativeProcessRun::setTimeScale(1.0);
    }
    // Looks for leftovers before restoring TMPDIR. The time scale is reset because one test
    // shortens it, which would otherwise change the time-outs of the tests that follow.
    void TearDown() override
    {
        EXPECT_TRUE(workFolders().isEmpty()) << workFolders().join(u' ').toStdString();
        qputenv("TMPDIR", m_savedTmp);
        NativeProcessRun::setTimeScale(1.0);
    }

    QStringList workFolders() const
    {
        return QDir(m_temp.path()).entryList({u"Lumetra-AI-*"_s}, QDir::Dirs | QDir::Hidden);
    }

    // Runs a shell script as the child, so the tests use real processes.
    NativeProcessResult sh(const QString &script, const QByteArray &input = {}, double timeout = 20,
                           QPointer<CancelToken> token = {},
                           std::optional<ProcessEnvironment> environment = ProcessEnvironment{
                               {u"PATH"_s, u"/usr/bin:/bin"_s}})
    {
        return test::runTask(NativeProcessRun::run(u"/bin/sh"_s, {u"-c"_s, script}, input, timeout,
                                                   std::move(environment), u"Outil"_s, token));
    }

    // Separates the expected error type from any other: a UserError gives its text, another
    // expected type gives `thrown`, and an unexpected standard exception gives its description
    // after `other: `, so a mismatch says what really happened.
    template <typename Error> QString failure(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const Error &error) {
            // Decided at compile time, because an Error type outside the UserError family need not
            // have a message() method.
            if constexpr (std::is_base_of_v<UserError, Error>)
                return error.message();
            return u"thrown"_s;
        } catch (const std::exception &other) {
            return u"other: "_s + QString::fromUtf8(other.what());
        }
        return u"nothing thrown"_s;
    }

    QString path(const QString &name) const { return QDir(m_temp.path()).filePath(name); }

    QTemporaryDir m_temp;
    QByteArray m_savedTmp;
};

// A zombie counts as ended: who reaps the orphaned helper is up to the system's init.
bool alive(qint64 pid)
{
    // Signal 0 delivers nothing and only tests whether the process exists. The check for zero and
    // below comes first because kill() reads such values as process groups.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The process name sits in parentheses and may itself contain spaces or a closing one, so the
    // last one is searched for. In `123 (sleep) Z 1` it is at index 10, and the state letter
    // follows at 12.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

} // namespace

TEST_F(NativeProcessRunTest, StatusOutputAndInputPassThrough)
{
    struct Case
    {
        const char *script;
        QByteArray input;
        int status;
        QByteArray output;
    };
    // A non-zero exit is a normal result, not an exception. Standard error stays out of the
    // output, input may go unread, and the last row shows the child starting inside the work
    // folder, where only `input` and `output` are listed.
    const Case cases[] = {
        {"cat; exit 3", "é\nligne", 3, "é\nligne"},
        {"cat; echo fin", {}, 0, "fin\n"},
        {"echo erreur >&2", "ignored", 0, {}},
        {"pwd | grep -q Lumetra-AI- && ls", {}, 0, "input\noutput\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const NativeProcessResult result = sh(QString::fromUtf8(c.script), c.input);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.output, c.output);
    }
}

TEST_F(NativeProcessRunTest, WorkFilesArePrivate)
{
    const NativeProcessResult result = sh(u"stat -c %a . input output"_s);
    EXPECT_EQ(result.output, "700\n600\n600\n");
}

TEST_F(NativeProcessRunTest, OutputLimitIsExactAndHoldsWhileTheChildRuns)
{
    const qint64 limit = NativeProcessRun::maximumOutputSize;
    // Exactly the limit is accepted; one byte more, just below, is refused.
    EXPECT_EQ(sh(u"head -c %1 /dev/zero"_s.arg(limit)).output.size(), limit);
    EXPECT_EQ(failure<UserError>([&] { sh(u"head -c %1 /dev/zero"_s.arg(limit + 1)); }),
              u"La réponse de Outil est trop volumineuse."_s);
    // A writer that never stops is held at the cap by the file-size limit, not by the time-out.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failure<UserError>([&] { sh(u"yes"_s, {}, 60); }),
              u"La réponse de Outil est trop volumineuse."_s);
    // Half of the 60 second time-out, so passing means the size cap ended the run.
    EXPECT_LT(clock.elapsed(), 30'000);
}

TEST_F(NativeProcessRunTest, LaunchRefused)
{
    QFile plain(path(u"not-executable"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\n");
    plain.close();
    // A missing file and a file without the execute bit must look the same to the user.
    for (const QString &program : {path(u"missing"_s), plain.fileName()}) {
        SCOPED_TRACE(program.toStdString());
        EXPECT_EQ(failure<UserError>([&] {
                      test::runTask(NativeProcessRun::run(program, {}, {}, 5, std::nullopt,
                                                          u"Claude Code"_s));
                  }),
                  u"Impossible de lancer Claude Code. Vérifiez son installation."_s);
    }
}

TEST_F(NativeProcessRunTest, TimeOutEndsTheChildAndWinsOverOutput)
{
    QElapsedTimer clock;
    clock.start();
    // The child has already written a line when the time-out strikes; that partial output is
    // dropped in favour of the error.
    EXPECT_EQ(failure<UserError>([&] { sh(u"echo partiel; sleep 30"_s, {}, 0.3); }),
              u"Outil met trop de temps à répondre. Réessayez."_s);
    EXPECT_LT(clock.elapsed(), 10'000);
}

TEST_F(NativeProcessRunTest, ChildIgnoringTerminateIsKilledAfterTheGrace)
{
    NativeProcessRun::setTimeScale(0.1); // grace 200 ms
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(
        failure<UserError>([&] { sh(u"trap '' TERM; while :; do sleep 0.05; done"_s, {}, 3); }),
        u"Outil met trop de temps à répondre. Réessayez."_s);
    const qint64 elapsed = clock.elapsed();
    // The scale turns the 3 second time-out into 300 ms, so about 500 ms is expected in total.
    // Ending well before that would mean the child was killed without its grace period.
    EXPECT_GE(elapsed, 400); // 300 ms time-out + 200 ms grace, less coarse-timer slack
    EXPECT_LT(elapsed, 10'000);
}

TEST_F(NativeProcessRunTest, StopReachesTheWholeProcessGroup)
{
    const QString pidFile = path(u"helper.pid"_s);
    // The shell starts a helper in the background and notes its process id, so stopping only the
    // shell would leave a 60 second sleep running.
    EXPECT_EQ(
        failure<UserError>([&] { sh(u"sleep 60 & echo $! > '%1'; wait"_s.arg(pidFile), {}, 0.3); }),
        u"Outil met trop de temps à répondre. Réessayez."_s);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 helper = file.readAll().trimmed().toLongLong();
    QElapsedTimer clock;
    clock.start();
    // The helper's end may become visible slightly after the run returns, so it is polled for up
    // to 3 seconds.
    while (alive(helper) && clock.elapsed() < 3000)
        QThread::msleep(20);
    EXPECT_FALSE(alive(helper));
}

TEST_F(NativeProcessRunTest, CancellationWhileRunningAndBeforeLaunch)
{
    CancelToken token;
    QTimer::singleShot(200, &token, [&] { token.cancel(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failure<CancellationError>([&] { sh(u"sleep 30"_s, {}, 60, &token); }), u"thrown"_s);
    EXPECT_LT(clock.elapsed(), 10'000);

    const QString marker = path(u"launched"_s);
    // The token stays cancelled after the first run, so this run must stop before the script can
    // create its marker file.
    EXPECT_EQ(failure<CancellationError>([&] { sh(u"touch '%1'"_s.arg(marker), {}, 5, &token); }),
              u"thrown"_s);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(NativeProcessRunTest, DefaultEnvironmentIsTheFilteredOne)
{
    qputenv("ANTHROPIC_API_KEY", "secret-a");
    qputenv("OPENAI_API_KEY", "secret-o");
    // The extra colon gives the parent's PATH an empty last entry, which the filter has to remove.
    // It is chopped off again after the run.
    qputenv("PATH", QByteArray(qgetenv("PATH") + ":"));
    // The empty optional asks for the default environment; the sh() helper otherwise supplies a
    // PATH of its own.
    const NativeProcessResult result = sh(u"env"_s, {}, 20, {}, std::nullopt);
    qunsetenv("ANTHROPIC_API_KEY");
    qunsetenv("OPENAI_API_KEY");
    QByteArray path = qgetenv("PATH");
    path.chop(1);
    qputenv("PATH", path);
    const QList<QByteArray> lines = result.output.split('\n');
    EXPECT_TRUE(lines.contains("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1"));
    for (const QByteArray &line : lines) {
        EXPECT_FALSE(line.contains("secret-")) << line.toStdString();
        if (line.startsWith("PATH=")) {
            EXPECT_FALSE(line.endsWith(':'));
            EXPECT_FALSE(line.contains("::"));
        }
    }
}
