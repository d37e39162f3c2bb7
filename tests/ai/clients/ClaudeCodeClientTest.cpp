/*
 * Exercises ClaudeCodeClient in two ways: its single steps with made-up inputs, and whole runs
 * against a scripted `claude` started as a real process. For a whole run, a test writes the
 * answers next to the script, calls the client, then reads back the arguments, environment,
 * standard input and prompt file that the script recorded. `auth` and `--help` calls only answer
 * or log a login; other calls make the full recording. The client keeps its system directories and
 * its knowledge of effort support in static state, so each test starts and ends by resetting both.
 */
#include "ai/clients/ClaudeCodeClient.h"

#include "model/L10n.h"
#include "model/UserError.h"
#include "support/RunTask.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// A scripted `claude`: answers from files next to it and records what it was given.
const char *const fakeClaude = R"sh(#!/bin/sh
dir=$(dirname "$0")
code() { cat "$dir/$1" 2>/dev/null || echo 0; }
case "$1" in
auth)
    if [ "$2" = status ]; then cat "$dir/status.json" 2>/dev/null; exit "$(code status.code)"; fi
    echo login >> "$dir/calls.txt"; exit "$(code login.code)" ;;
--help) cat "$dir/help.txt"; exit 0 ;;
esac
printf '%s\n' "$@" > "$dir/args.txt"
env > "$dir/env.txt"
cat > "$dir/stdin.txt"
prev=
for a in "$@"; do
    if [ "$prev" = --system-prompt-file ]; then
        cat "$a" > "$dir/system.txt"; stat -c %a "$a" > "$dir/system.mode"; echo "$a" > "$dir/system.path"
    fi
    prev=$a
done
cat "$dir/result.json"
exit "$(code result.code)"
)sh";

// Puts the fake tool in .local/bin under the home folder and replaces the system directories with
// one empty temporary folder. A `claude` installed on the machine therefore can't be picked up
// through those system directories.
class ClaudeCodeClientTest : public ::testing::Test
{
protected:
    // The folder is deleted before as well as after the test, so a run that was cut short leaves
    // no answers behind. QDir::home() must already point at a disposable home, because everything
    // in its .local/bin is lost.
    void SetUp() override
    {
        ClaudeCodeClient::setSystemDirectoriesForTesting(QStringList{m_system.path()});
        ClaudeCodeClient::resetEffortSupportForTesting();
        m_bin = QDir::home().filePath(u".local/bin"_s);
        QDir(m_bin).removeRecursively();
        QDir().mkpath(m_bin);
    }
    void TearDown() override
    {
        ClaudeCodeClient::setSystemDirectoriesForTesting(std::nullopt);
        ClaudeCodeClient::resetEffortSupportForTesting();
        QDir(m_bin).removeRecursively();
    }

    // Returns void because ASSERT_TRUE needs that; a failed assertion leaves this helper but does
    // not stop the test that called it. Truncating lets a test replace a long answer with a
    // shorter one without keeping the old tail.
    static void write(const QString &path, const QByteArray &bytes, bool executable = false)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        if (executable)
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void installFake() { write(tool(), fakeClaude, true); }
    QString tool() const { return QDir(m_bin).filePath(u"claude"_s); }
    // The script looks for its answers in its own folder, so name must be one it reads, such as
    // help.txt or result.json. A missing .code file counts as exit code 0.
    void answer(const QString &name, const QByteArray &bytes) const
    {
        write(QDir(m_bin).filePath(name), bytes);
    }
    // Gives empty bytes when the file does not exist, which is also what a test sees if the script
    // never got as far as recording.
    QByteArray recorded(const QString &name) const
    {
        QFile file(QDir(m_bin).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Writes only the JSON. A status.code left by an earlier step stays in force, so a test that
    // set one has to remove it before the account counts as signed in.
    void signedIn() const
    {
        answer(u"status.json"_s,
               R"({"loggedIn":true,"authMethod":"claude.ai","email":"prof@ecole.fr"})");
    }

    // Turns the expected UserError into its text so that it can be compared directly. Other
    // exception types are not caught and fail the test, and a call that throws nothing yields a
    // text that matches no expected message.
    template <typename Call> static QString message(Call call)
    {
        try {
            call();
        } catch (const UserError &error) {
            return error.message();
        }
        return u"nothing thrown"_s;
    }

    QTemporaryDir m_system;
    QString m_bin;
};

const QString statusMessage = u"Claude Code n’a pas renvoyé son état de connexion. Mettez-le à "
                              u"jour, puis réessayez."_s;
// Expected when the tool reports a login whose authMethod is absent, `api_key` or `console`;
// `claude.ai` and `oauth_token` are the methods accepted in these tests.
const QString apiKeyMessage = u"Claude Code utilise une clé API ou un fournisseur externe. "
                              u"Connectez votre compte Claude pour utiliser cette option."_s;
const QString failedMessage = u"Claude Code n’a pas pu préparer la proposition. Vérifiez votre "
                              u"connexion et votre quota, ou mettez Claude Code à jour."_s;

} // namespace

// Adds one candidate at a time: none gives the install message, a system one is found, a home file
// without the execute bit is passed over, and an executable home file wins over the system one.
TEST_F(ClaudeCodeClientTest, ExecutablePrefersTheHomeFolderAndNeedsTheExecuteBit)
{
    const QString systemTool = QDir(m_system.path()).filePath(u"claude"_s);
    EXPECT_EQ(message([] { ClaudeCodeClient::executable(); }),
              u"Installez Claude Code pour connecter votre compte Claude, puis réessayez."_s);
    write(systemTool, "#!/bin/sh\n", true);
    EXPECT_EQ(ClaudeCodeClient::executable(), systemTool);
    // The mode matters here, not the content: the search has to continue past this file to the
    // system tool. installFake() then rewrites the same path and adds the execute bit.
    write(tool(), "#!/bin/sh\n", false);
    EXPECT_EQ(ClaudeCodeClient::executable(), systemTool);
    installFake();
    EXPECT_EQ(ClaudeCodeClient::executable(), tool());
    QFile::remove(systemTool);
}

TEST_F(ClaudeCodeClientTest, NpmPrefixFromTheUsersNpmrcIsACandidate)
{
    // Covers an unrelated line before the setting, spaces around the equals sign, and a `~` that
    // must become the home folder.
    write(QDir::home().filePath(u".npmrc"_s), "color=false\nprefix = ~/.npm-global\n");
    const QStringList candidates = ClaudeCodeClient::executableCandidates();
    // .npmrc lies outside the folder that TearDown deletes, so it is removed here, as soon as the
    // candidates have been read.
    QFile::remove(QDir::home().filePath(u".npmrc"_s));
    // Nothing is installed at this point, so the list holds possible paths rather than files that
    // were found. The order is the order of preference: .local/bin first, the npm prefix last.
    EXPECT_EQ(candidates.first(), tool());
    EXPECT_EQ(candidates.last(), QDir::home().filePath(u".npm-global/bin/claude"_s));
}

TEST_F(ClaudeCodeClientTest, EnvironmentIsAllowListedAndPathNeverEndsEmpty)
{
    // PATH carries two empty entries, one from the double colon and one from the trailing colon. A
    // shell reads an empty entry as the current directory, so both must go. The result is the
    // three system folders, then /home/prof/bin and /opt/node/bin in their given order.
    const ProcessEnvironment child = ClaudeCodeClient::environment({
        {u"HOME"_s, u"/home/prof"_s},
        {u"LANG"_s, u"fr_FR.UTF-8"_s},
        {u"PATH"_s, u"/home/prof/bin::/opt/node/bin:"_s},
        {u"ANTHROPIC_API_KEY"_s, u"a"_s},
        {u"CLAUDE_CODE_USE_BEDROCK"_s, u"1"_s},
        {u"CLAUDE_CONFIG_DIR"_s, u"/x"_s},
        {u"CLAUDECODE"_s, u"1"_s},
        {u"OPENAI_API_KEY"_s, u"o"_s},
        {u"GEMINI_API_KEY"_s, u"g"_s},
    });
    const ProcessEnvironment expected{
        {u"HOME"_s, u"/home/prof"_s},
        {u"LANG"_s, u"fr_FR.UTF-8"_s},
        {u"PATH"_s, u"/usr/local/bin:/usr/bin:/bin:/home/prof/bin:/opt/node/bin"_s},
        {u"CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"_s, u"1"_s},
    };
    // Comparing the whole map, not single keys, makes the test fail as soon as one more variable
    // gets through to the child.
    EXPECT_EQ(child, expected);
    EXPECT_EQ(ClaudeCodeClient::environment({}).value(u"PATH"_s),
              u"/usr/local/bin:/usr/bin:/bin"_s);
}

TEST_F(ClaudeCodeClientTest, AccountFromStatus)
{
    struct Case
    {
        int status;
        QByteArray output;
        // The inner optional is the email: an account without a usable address is still an
        // account, unlike a missing one.
        std::optional<std::optional<QString>> account; // outer empty: no account
        QString error;
    };
    // The rows fix the order of the checks. Output that is not a JSON object is an error whatever
    // the exit status. Next, a non-zero status or a loggedIn that is not the JSON value true means
    // no account, so status 1 with `api_key` gives no error. Only then is authMethod judged. An
    // email of 3 is treated as absent.
    const Case cases[] = {
        {0, R"({"loggedIn":true,"authMethod":"claude.ai","email":"a@b.fr"})", {{u"a@b.fr"_s}}, {}},
        {0, R"({"loggedIn":true,"authMethod":"oauth_token"})", {std::optional<QString>()}, {}},
        {0,
         R"({"loggedIn":true,"authMethod":"oauth_token","email":3})",
         {std::optional<QString>()},
         {}},
        {0, R"({"loggedIn":false,"authMethod":"claude.ai"})", std::nullopt, {}},
        {0, R"({"loggedIn":"true","authMethod":"claude.ai"})", std::nullopt, {}},
        {0, R"({"authMethod":"claude.ai"})", std::nullopt, {}},
        {1, R"({"loggedIn":true,"authMethod":"api_key"})", std::nullopt, {}},
        {0, R"({"loggedIn":true})", std::nullopt, apiKeyMessage},
        {0, R"({"loggedIn":true,"authMethod":"api_key"})", std::nullopt, apiKeyMessage},
        {0, "", std::nullopt, statusMessage},
        {1, "", std::nullopt, statusMessage},
        {0, "[]", std::nullopt, statusMessage},
        {0, "Not logged in", std::nullopt, statusMessage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(message([&] {
                          ClaudeCodeClient::account(NativeProcessResult{c.status, c.output});
                      }),
                      c.error);
            continue;
        }
        const auto account = ClaudeCodeClient::account(NativeProcessResult{c.status, c.output});
        // Has to stop the test on a mismatch, because the next step dereferences the expected
        // value whenever an account came back.
        ASSERT_EQ(account.has_value(), c.account.has_value());
        if (account) {
            EXPECT_EQ(account->email, *c.account);
        }
    }
}

TEST_F(ClaudeCodeClientTest, ResponseAcceptsOnlyANonEmptySuccess)
{
    struct Case
    {
        int status;
        QByteArray output;
        QString result; // empty: refused
    };
    // Each refused row breaks one condition: exit status 0, is_error present and false, subtype
    // `success`, and a result that is a non-empty string. The accepted row keeps its leading
    // spaces and final newline, so the reply is not trimmed.
    const Case cases[] = {
        {0, R"({"is_error":false,"subtype":"success","result":"  Voici\n"})", u"  Voici\n"_s},
        {0, R"({"is_error":false,"subtype":"success","result":""})", {}},
        {0, R"({"is_error":true,"subtype":"success","result":"Voici"})", {}},
        {0, R"({"subtype":"success","result":"Voici"})", {}},
        {0, R"({"is_error":false,"subtype":"error_max_turns","result":"Voici"})", {}},
        {0, R"({"is_error":false,"result":"Voici"})", {}},
        {0, R"({"is_error":false,"subtype":"success","result":42})", {}},
        {1, R"({"is_error":false,"subtype":"success","result":"Voici"})", {}},
        {0, "Voici", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        // An empty expected text can stand for a refusal because an empty result is itself
        // refused, as the second row shows.
        if (c.result.isEmpty()) {
            EXPECT_EQ(message([&] {
                          ClaudeCodeClient::response({c.status, c.output});
                      }),
                      failedMessage);
        } else {
            EXPECT_EQ(ClaudeCodeClient::response({c.status, c.output}), c.result);
        }
    }
}

TEST_F(ClaudeCodeClientTest, GenerationArgumentsAndTimeouts)
{
    const QStringList arguments =
        ClaudeCodeClient::generationArguments(u"sonnet"_s, u"/tmp/s"_s, std::nullopt);
    // Stops here on a wrong size, since the index accesses below would otherwise run out of range.
    // The list is 18 fixed arguments followed by two pairs, model and prompt file; an effort adds
    // a third pair from index 22.
    ASSERT_EQ(arguments.size(), 22);
    EXPECT_EQ(arguments[4], u"{\"disableAllHooks\":true}"_s);
    // The length confirms that the JSON is passed in compact form, with no added spaces or
    // escapes.
    EXPECT_EQ(arguments[4].size(), 24);
    EXPECT_EQ(arguments[7], u"{\"mcpServers\":{}}"_s);
    EXPECT_EQ(arguments[7].size(), 17);
    EXPECT_EQ(arguments.mid(18),
              (QStringList{u"--model"_s, u"sonnet"_s, u"--system-prompt-file"_s, u"/tmp/s"_s}));
    EXPECT_EQ(ClaudeCodeClient::generationArguments(u"m"_s, u"f"_s, u"high"_s).mid(22),
              (QStringList{u"--effort"_s, u"high"_s}));
    // Each effort step adds 90: 180, 270, 360.
    EXPECT_EQ(ClaudeCodeClient::generationTimeout(AIEffort::low), 180);
    EXPECT_EQ(ClaudeCodeClient::generationTimeout(AIEffort::medium), 270);
    EXPECT_EQ(ClaudeCodeClient::generationTimeout(AIEffort::high), 360);
}

TEST_F(ClaudeCodeClientTest, GenerateAgainstTheFakeTool)
{
    installFake();
    signedIn();
    answer(u"help.txt"_s, "Usage: claude [options]\n  --effort <level>\n");
    answer(u"result.json"_s,
           R"({"type":"result","is_error":false,"subtype":"success","result":"Proposition"})");
    // Set in the test's own process, which the child would normally inherit from; the env.txt
    // check below shows that it does not arrive.
    qputenv("ANTHROPIC_API_KEY", "sk-leak");
    // 32 characters repeated 200 times make 6400, with accents included, so a cut or a wrong
    // encoding on the way through the file would show up in the comparison below.
    const QString system = u"Tu es un assistant pédagogique. "_s.repeated(200);
    const QString reply = test::runTask(
        ClaudeCodeClient::generate(u"opus"_s, AIEffort::high, system, u"Une séance sur l’eau"_s));
    qunsetenv("ANTHROPIC_API_KEY");
    EXPECT_EQ(reply, u"Proposition"_s);

    // The script prints one argument per line, so list positions match argument positions as long
    // as no argument contains a newline.
    const QStringList arguments = QString::fromUtf8(recorded(u"args.txt"_s)).split(u'\n');
    EXPECT_EQ(arguments.mid(18, 2), (QStringList{u"--model"_s, u"opus"_s}));
    EXPECT_EQ(arguments.mid(22, 2), (QStringList{u"--effort"_s, u"high"_s}));
    // The system prompt may travel only through its file, never on the command line.
    EXPECT_FALSE(recorded(u"args.txt"_s).contains("assistant pédagogique"));
    EXPECT_EQ(QString::fromUtf8(recorded(u"system.txt"_s)), system);
    EXPECT_EQ(recorded(u"system.mode"_s), "600\n");
    // The script noted the path while the file existed; once generate() has finished, the file
    // must be gone. The trim removes the newline added by echo.
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(recorded(u"system.path"_s).trimmed())));
    EXPECT_EQ(QString::fromUtf8(recorded(u"stdin.txt"_s)), u"Une séance sur l’eau"_s);
    const QByteArray env = recorded(u"env.txt"_s);
    EXPECT_FALSE(env.contains("ANTHROPIC_")) << env.toStdString();
    EXPECT_TRUE(env.contains("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC=1\n"));
}

TEST_F(ClaudeCodeClientTest, ToolWithoutEffortGetsNoEffortArgumentsAndTheAnswerIsKept)
{
    installFake();
    signedIn();
    // No `--effort` in the help text means the pair is left out, even though medium was requested.
    answer(u"help.txt"_s, "Usage: claude [options]\n");
    answer(u"result.json"_s, R"({"is_error":false,"subtype":"success","result":"ok"})");
    test::runTask(ClaudeCodeClient::generate(u"m"_s, AIEffort::medium, u"s"_s, u"p"_s));
    EXPECT_EQ(QString::fromUtf8(recorded(u"args.txt"_s)).split(u'\n').size(),
              23); // 22 + last newline
    // The tool now advertises the option, yet the second run still omits it: the first answer is
    // kept until resetEffortSupportForTesting() clears it.
    answer(u"help.txt"_s, "--effort\n");
    test::runTask(ClaudeCodeClient::generate(u"m"_s, AIEffort::medium, u"s"_s, u"p"_s));
    EXPECT_FALSE(recorded(u"args.txt"_s).contains("--effort"));
}

TEST_F(ClaudeCodeClientTest, GenerateErrors)
{
    installFake();
    answer(u"status.json"_s, R"({"loggedIn":false})");
    answer(u"status.code"_s, "1");
    EXPECT_EQ(message([] {
                  test::runTask(ClaudeCodeClient::generate(u"m"_s, AIEffort::low, u"s"_s, u"p"_s));
              }),
              u"Connectez votre compte Claude dans les réglages de l’assistant."_s);
    // signedIn() does not touch the exit code, and a leftover 1 would still mean no account.
    QFile::remove(QDir(m_bin).filePath(u"status.code"_s));
    signedIn();
    answer(u"help.txt"_s, "");
    // The tool's own text, `Quota`, must not reach the user; the general failure message replaces
    // it.
    answer(u"result.json"_s, R"({"is_error":true,"subtype":"success","result":"Quota"})");
    EXPECT_EQ(message([] {
                  test::runTask(ClaudeCodeClient::generate(u"m"_s, AIEffort::low, u"s"_s, u"p"_s));
              }),
              failedMessage);
    // With the home copy gone and the system folder empty, the search itself fails before any
    // process can start.
    QFile::remove(tool());
    EXPECT_EQ(message([] { test::runTask(ClaudeCodeClient::account()); }),
              u"Installez Claude Code pour connecter votre compte Claude, puis réessayez."_s);
}

// A sign-in counts only if the login command succeeds and the status read afterwards shows an
// accepted account. The steps break these in turn: login exits with 1 despite a good status,
// status says logged out, then the method is `console`.
TEST_F(ClaudeCodeClientTest, SignIn)
{
    installFake();
    const QString notFinished =
        u"La connexion Claude n’a pas été terminée. Réessayez dans les réglages."_s;
    answer(u"login.code"_s, "1");
    signedIn();
    EXPECT_EQ(message([] { test::runTask(ClaudeCodeClient::signIn()); }), notFinished);
    answer(u"login.code"_s, "0");
    answer(u"status.json"_s, R"({"loggedIn":false})");
    EXPECT_EQ(message([] { test::runTask(ClaudeCodeClient::signIn()); }), notFinished);
    answer(u"status.json"_s, R"({"loggedIn":true,"authMethod":"console"})");
    EXPECT_EQ(message([] { test::runTask(ClaudeCodeClient::signIn()); }), apiKeyMessage);
    signedIn();
    EXPECT_EQ(test::runTask(ClaudeCodeClient::signIn()), ClaudeCodeAccount{u"prof@ecole.fr"_s});
    // The script appends to this log, so four lines mean one login per signIn() call, including
    // the three that ended in an error.
    EXPECT_EQ(recorded(u"calls.txt"_s), "login\nlogin\nlogin\nlogin\n");
}

TEST_F(ClaudeCodeClientTest, MessagesReadInEnglish)
{
    // Without the table the texts below could not be translated, so the test stops at the real
    // cause.
    ASSERT_TRUE(L10n::hasEnglishTable());
    L10n::Scope english(u"en"_s);
    EXPECT_EQ(
        message([] {
            ClaudeCodeClient::response({1, {}});
        }),
        u"Claude Code could not prepare the proposal. Check your connection and your quota, or update Claude Code."_s);
    // The key is looked up with its `%@` still in place and the name is filled in afterwards.
    EXPECT_EQ(L10n::fmt(u"%@ met trop de temps à répondre. Réessayez."_s, u"Claude Code"_s),
              u"Claude Code is taking too long to respond. Try again."_s);
}
