/*
 * Checks the state the assistant's panel model keeps between requests: messages, attachments, the
 * pending proposal with its baseline, progress and error. The turn is a script that records each
 * call, so a test decides when and how call 0, 1 or 2 ends, even after it was cancelled. A typical
 * test sends, waits for the call, answers or fails it, waits until the model is no longer busy,
 * and then reads the state. Indexes into the script follow the order of the calls, cancelled ones
 * included, and messages already shown are not the same thing as the history sent with the next
 * request.
 */
#include "assistant/panel/AssistantModel.h"

#include "ai/accounts/AccountCredentials.h"
#include "ai/accounts/OAuthServiceError.h"
#include "model/ScenarioError.h"
#include "support/ChatGPTTestAccount.h"
#include "support/FakeCredentials.h"
#include "support/RunTask.h"
#include "support/assistant/panel/ScriptedRespond.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// A configuration complete enough to be accepted. The turn is scripted, so no server has to answer
// at this address.
AIConfiguration ready()
{
    return AIConfiguration{u"compatible"_s, u"http://127.0.0.1:9/v1"_s, u"m"_s, AIEffort::low};
}

// Two calls with the same arguments give equal scenarios, which the tests use to compare by value.
// extra adds top-level fields, such as view state, and the moment M1 is there to be edited.
Scenario scenario(const QString &name, const JSONObject &extra = {})
{
    JSONObject fields{{u"meta"_s, JSONObject{{u"name"_s, name}}},
                      {u"sessions"_s, JSONArray{JSONObject{{u"id"_s, u"M1"_s},
                                                           {u"title"_s, u"Ouverture"_s},
                                                           {u"activities"_s, JSONArray{}}}}}};
    for (const auto &[key, value] : extra)
        fields.insert(key, value);
    return Scenario(fields);
}

// Holds a model wired to the script, with fake keys unless a test passes its own accounts. The
// fake records each configuration it is asked about and throws credentialError if one is set,
// which a test may do at any time before sending. The members the closures and the model refer to
// are declared before model, so they outlive it.
struct Fixture
{
    explicit Fixture(AICredentials *accounts = nullptr)
        : keys([this](AIConfiguration configuration) -> QCoro::Task<QString> {
            credentialCalls.append(configuration);
            if (credentialError)
                std::rethrow_exception(credentialError);
            co_return u"sk-test"_s;
        })
        , model(accounts ? *accounts : keys, {}, script.respond())
    {
    }

    // Ends the calls still waiting, so that none outlives the script.
    ~Fixture()
    {
        model.cancel();
        (void)QTest::qWaitFor([this] { return script.running == 0; });
    }

    // Sends and waits until the scripted turn has been called.
    void send(const QString &text, const Scenario &open,
              const AIConfiguration &configuration = ready())
    {
        // Counted before sending, so that the wait below sees this call and not an earlier one.
        const qsizetype before = script.calls.size();
        std::optional<QCoro::Task<void>> task = model.send(text, open, configuration);
        ASSERT_TRUE(task.has_value());
        // A request can also end before the turn is called, for a missing model or key; the busy
        // test keeps the wait from running to its time-out then. The task handle is dropped on
        // return while the turn goes on, and the test ends it through the script or cancel().
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.calls.size() > before || !model.busy(); }));
    }
    // Lets the event loop run once when a test expects nothing to change, as there is no condition
    // to wait for.
    void settle() { QTest::qWait(1); }

    test::ScriptedRespond script;
    QList<AIConfiguration> credentialCalls;
    std::exception_ptr credentialError;
    test::FakeCredentials keys;
    AssistantModel model;
};

} // namespace

TEST(AssistantModel, SendRefusesSilentlyWhenThereIsNothingToSendOrARequestRuns)
{
    Fixture f;
    QSignalSpy messages(&f.model, &AssistantModel::messagesChanged);
    // A marker: a refused blank message must leave even the old error in place. The line separator
    // U+2028 counts as blank, like spaces and tabs.
    f.model.setError(u"avant"_s);
    EXPECT_FALSE(f.model.send(u" \n\t\u2028"_s, scenario(u"S"_s), ready()).has_value());
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(f.model.error(), u"avant"_s);

    // A read-only document is never sent.
    f.model.setReadOnly(true);
    EXPECT_FALSE(f.model.send(u"Bonjour"_s, scenario(u"S"_s), ready()).has_value());
    EXPECT_EQ(f.model.error(),
              u"Ce scénario est en lecture seule : il ne peut pas être confié à l’assistant."_s);
    EXPECT_TRUE(f.model.messages().isEmpty());
    f.model.setReadOnly(false);

    f.send(u"Bonjour"_s, scenario(u"S"_s));
    EXPECT_TRUE(f.model.busy());
    // Refused while call 0 runs: the text is not added to the messages, and the script still
    // counts one call at the end.
    EXPECT_FALSE(f.model.send(u"Encore"_s, scenario(u"S"_s), ready()).has_value());
    EXPECT_EQ(f.model.messages().size(), 1);
    f.script.answer(0, AssistantReply{u"Salut"_s, std::nullopt});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));
    EXPECT_EQ(f.script.calls.size(), 1);
    ASSERT_EQ(f.model.messages().size(), 2);
    EXPECT_EQ(f.model.messages()[0].role, u"Vous"_s);
    EXPECT_EQ(f.model.messages()[0].text, u"Bonjour"_s);
    EXPECT_EQ(f.model.messages()[1].role, u"Assistant"_s);
    EXPECT_EQ(f.model.messages()[1].text, u"Salut"_s);
    EXPECT_FALSE(f.model.error());
    EXPECT_EQ(f.script.calls[0].key, u"sk-test"_s);
}

TEST(AssistantModel, DocumentsAloneAreSentAsHereAreMyDocuments)
{
    Fixture f;
    QTemporaryDir dir;
    QStringList paths;
    for (const QString &name : {u"plan.txt"_s, u"notes.md"_s}) {
        // The file closes at the end of each pass, so its bytes are on disk before attach() reads
        // them.
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("contenu de " + name.toUtf8());
        paths.append(file.fileName());
    }
    test::runTask(f.model.attach(paths));
    ASSERT_EQ(f.model.attachments().size(), 2);

    // Blank text is refused when it is alone, but with documents attached it goes out under a
    // stock sentence. Sending moves the documents from the attachments to the message.
    f.send(u"  "_s, scenario(u"S"_s));
    EXPECT_TRUE(f.model.attachments().isEmpty());
    ASSERT_EQ(f.model.messages().size(), 1);
    EXPECT_EQ(f.model.messages()[0].text, u"Voici mes documents."_s);
    EXPECT_EQ(f.model.messages()[0].attachments, QStringList({u"plan.txt"_s, u"notes.md"_s}));
    const AssistantTurn &sent = f.script.calls[0].history.last();
    EXPECT_EQ(sent.role, AssistantTurn::Role::user);
    ASSERT_TRUE(sent.documents);
    EXPECT_EQ(sent.documents->size(), 2);

    // A failure gives the documents back for another try, and keeps the teacher's line only.
    f.script.fail(0, std::make_exception_ptr(ScenarioError::invalid(u"Serveur indisponible."_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));
    EXPECT_EQ(f.model.error(), u"Serveur indisponible."_s);
    EXPECT_EQ(f.model.attachments().size(), 2);
    EXPECT_EQ(f.model.messages().size(), 1);

    // The next request's history no longer holds the failed turn.
    f.send(u"Autre chose"_s, scenario(u"S"_s));
    // The messages on screen keep the failed line, but the history drops its turn: only the new
    // one is sent, with the two documents given back.
    const QList<AssistantTurn> &history = f.script.calls[1].history;
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].content, u"Autre chose"_s);
    EXPECT_EQ(history[0].documents->size(), 2);
}

TEST(AssistantModel, FollowUpRefinesTheProposalAndKeepsTheFirstBaseline)
{
    Fixture f;
    const Scenario open = scenario(u"Ouvert"_s);
    f.send(u"Propose"_s, open);
    f.script.answer(0, AssistantReply{u"Voici"_s, scenario(u"Proposé 1"_s)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));
    // The proposal is what the assistant returned; the baseline is the scenario that was open when
    // it was first asked. Later merges and stale checks need both.
    EXPECT_EQ(f.model.proposal(), scenario(u"Proposé 1"_s));
    EXPECT_EQ(f.model.baseline(), open);

    // A panel collapsed meanwhile is view state: the proposal is not stale.
    const Scenario collapsed = scenario(u"Ouvert"_s, {{u"topPanelCollapsed"_s, true}});
    EXPECT_FALSE(f.model.isStale(collapsed));
    f.send(u"Plus court"_s, collapsed);
    // A follow-up works on the pending proposal, not on the scenario passed to send(). The history
    // has three turns: the first request, its answer and this request.
    EXPECT_EQ(f.script.calls[1].scenario, scenario(u"Proposé 1"_s));
    ASSERT_EQ(f.script.calls[1].history.size(), 3);
    EXPECT_EQ(f.script.calls[1].history[1].content, u"Voici"_s);

    f.script.answer(1, AssistantReply{u"Question ?"_s, std::nullopt});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));
    // An answer without a scenario, such as a question, leaves the pending proposal as it was.
    EXPECT_EQ(f.model.proposal(), scenario(u"Proposé 1"_s));

    f.send(u"Vas-y"_s, open);
    f.script.answer(2, AssistantReply{u"Fait"_s, scenario(u"Proposé 2"_s)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));
    EXPECT_EQ(f.model.proposal(), scenario(u"Proposé 2"_s));
    // The second proposal replaces the first, but the baseline stays the scenario opened before
    // either, so the teacher's changes are still measured from there.
    EXPECT_EQ(f.model.baseline(), open);
}

TEST(AssistantModel, AContentChangeUnderAPendingProposalRefusesToSend)
{
    Fixture f;
    f.send(u"Propose"_s, scenario(u"Ouvert"_s));
    f.script.answer(0, AssistantReply{u"Voici"_s, scenario(u"Proposé"_s)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));

    const qsizetype lines = f.model.messages().size();
    // A new name is content, unlike a collapsed panel, so the proposal is stale. The refusal adds
    // no line and sends nothing until discard() drops the proposal and its baseline.
    EXPECT_FALSE(f.model.send(u"Encore"_s, scenario(u"Renommé"_s), ready()).has_value());
    EXPECT_EQ(f.model.error(), u"Le scénario a changé. Écartez la proposition pour repartir de sa "
                               "version actuelle."_s);
    EXPECT_EQ(f.model.messages().size(), lines);

    f.model.discard();
    EXPECT_FALSE(f.model.proposal());
    EXPECT_FALSE(f.model.baseline());
    EXPECT_FALSE(f.model.error());
    EXPECT_EQ(f.model.messages().last().text,
              u"Proposition écartée. Le scénario ouvert est conservé."_s);
    f.send(u"Encore"_s, scenario(u"Renommé"_s));
    // The recorded line is part of what the model sees.
    EXPECT_EQ(f.script.calls[1].history[2].content,
              u"Proposition écartée. Le scénario ouvert est conservé."_s);
}

TEST(AssistantModel, CancelStopsTheTurnAndDropsItsLateResults)
{
    Fixture f;
    f.send(u"Propose"_s, scenario(u"Ouvert"_s));
    f.script.calls[0].progress(AssistantProgress{{u"Un"_s}, {}});
    EXPECT_EQ(f.model.progress().moments, QStringList({u"Un"_s}));

    // The callback is copied so that it can be called after the cancellation, as a turn slow to
    // stop might do. Progress from a cancelled request must be ignored.
    AssistantModel::Progress late = f.script.calls[0].progress;
    f.model.cancel();
    // The turn's stop fired at once, not when a time-out ends.
    EXPECT_TRUE(f.script.calls[0].cancelled);
    EXPECT_FALSE(f.model.busy());
    EXPECT_TRUE(f.model.progress().moments.isEmpty());
    late(AssistantProgress{{u"Deux"_s}, {}});
    EXPECT_TRUE(f.model.progress().moments.isEmpty());
    // The answer of a cancelled turn must add no message, proposal or error; only the teacher's
    // line stays.
    f.script.answer(0, AssistantReply{u"Trop tard"_s, scenario(u"Proposé"_s)});
    f.settle();
    EXPECT_EQ(f.model.messages().size(), 1);
    EXPECT_FALSE(f.model.proposal());
    EXPECT_FALSE(f.model.error());
}

TEST(AssistantModel, CancelDuringRefinementKeepsTheProposal)
{
    Fixture f;
    const Scenario open = scenario(u"Ouvert"_s);
    f.send(u"Propose"_s, open);
    f.script.answer(0, AssistantReply{u"Voici"_s, scenario(u"Proposé"_s)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));
    f.send(u"Affine"_s, open);
    f.model.cancel();
    // Cancelling drops the request alone. The proposal it was refining and the baseline stay ready
    // to be applied or refined again.
    EXPECT_EQ(f.model.proposal(), scenario(u"Proposé"_s));
    EXPECT_EQ(f.model.baseline(), open);

    // An old request's late failure changes nothing in a newer one.
    f.send(u"Affine encore"_s, open);
    // Call 1 is the cancelled one and call 2 is running. The failure of 1 must neither end 2 nor
    // show its error, so a result counts only for the request it belongs to.
    f.script.fail(1, std::make_exception_ptr(ScenarioError::invalid(u"vieux"_s)));
    f.settle();
    EXPECT_TRUE(f.model.busy());
    EXPECT_FALSE(f.model.error());
    // Cancels call 2, then empties the messages and the proposal. The next request is call 3, and
    // its history holds its own turn alone.
    f.model.newConversation();
    EXPECT_TRUE(f.script.calls[2].cancelled);
    EXPECT_TRUE(f.model.messages().isEmpty());
    EXPECT_FALSE(f.model.proposal());
    f.send(u"Neuf"_s, open);
    EXPECT_EQ(f.script.calls[3].history.size(), 1);
}

TEST(AssistantModel, ConfigurationAndCredentialFailures)
{
    Fixture f;
    AIConfiguration noModel = ready();
    // A model name made of spaces counts as none. This is found before the credentials are asked
    // for, so neither they nor the turn are called.
    noModel.model = u"  "_s;
    f.send(u"Bonjour"_s, scenario(u"S"_s), noModel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));
    EXPECT_EQ(f.model.error(), u"Choisissez un modèle dans les réglages de l’assistant."_s);
    EXPECT_TRUE(f.credentialCalls.isEmpty());
    EXPECT_TRUE(f.script.calls.isEmpty());

    f.credentialError = std::make_exception_ptr(ScenarioError::invalid(u"Pas de clé."_s));
    f.send(u"Bonjour"_s, scenario(u"S"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));
    EXPECT_EQ(f.model.error(), u"Pas de clé."_s);
    EXPECT_TRUE(f.script.calls.isEmpty());
    // Both of the teacher's lines stay, one for each failed request.
    EXPECT_EQ(f.model.messages().size(), 2);
}

TEST(AssistantModel, AnAuthorisationFailureSignsOutTheAccountOfTheRequest)
{
    const AIConfiguration chatgpt{u"chatgpt"_s, AIProvider(AIProvider::chatgpt).defaultEndpoint(),
                                  u"gpt"_s, AIEffort::low};
    // With the same account, A is signed out by the 401 and B stays connected. When B is selected
    // meanwhile, both stay connected: the failure signs out an account only if it is still the
    // selected one.
    for (const bool sameAccount : {true, false}) {
        SCOPED_TRACE(sameAccount);
        // The account and its credentials are declared before the fixture, since its model keeps
        // using them until it is destroyed.
        test::ChatGPTTestAccount account(true, {u"A"_s, u"B"_s});
        AccountCredentials credentials(account.auth);
        Fixture f(&credentials);
        f.send(u"Bonjour"_s, scenario(u"S"_s), chatgpt);
        ASSERT_EQ(f.script.calls.size(), 1);
        // Another sign-in selected while the request ran is not signed out by its failure.
        if (!sameAccount)
            account.auth.selectAccount(u"B"_s);
        f.script.fail(0, std::make_exception_ptr(OAuthServiceError(401, std::nullopt)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));
        EXPECT_TRUE(f.model.error().has_value());
        ASSERT_EQ(account.auth.accounts().size(), 2);
        EXPECT_EQ(account.auth.accounts()[0].connected, !sameAccount);
        EXPECT_TRUE(account.auth.accounts()[1].connected);
    }
}

TEST(AssistantModel, ApplyMergesTeacherChangesAndNeverConfirmsARefusedWrite)
{
    Fixture f;
    const Scenario open = scenario(u"Ouvert"_s);
    f.send(u"Propose"_s, open);
    Scenario proposed = open;
    proposed.fields.insert(u"meta"_s,
                           JSONObject{{u"name"_s, u"Ouvert"_s}, {u"description"_s, u"Nouvelle"_s}});
    f.script.answer(0, AssistantReply{u"Voici"_s, proposed});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));

    // The teacher renamed the moment since the request: both changes are in the result.
    Scenario edited = open;
    QList<Moment> moments = edited.moments();
    moments[0].fields.insert(u"title"_s, u"Accueil"_s);
    // moments() was copied into a local list, so the change reaches the scenario only through
    // setMoments().
    edited.setMoments(moments);
    EXPECT_TRUE(f.model.isStale(edited));
    // A three-way merge: the teacher's title and the proposed description both differ from the
    // baseline in separate places, so both survive. A stale proposal blocks send() but can still
    // be applied.
    const Scenario merged = *f.model.application(edited);
    EXPECT_EQ(merged.moments()[0][u"title"_s], u"Accueil"_s);
    EXPECT_EQ(merged.meta().value(u"description"_s).toString(), u"Nouvelle"_s);
    // With nothing changed since the baseline, the merge is the proposal itself.
    EXPECT_EQ(*f.model.application(open), proposed);

    // A read-only document, or a write the document refuses, confirms nothing.
    int writes = 0;
    f.model.setReadOnly(true);
    // The callback writes the document and returns whether that worked; here it also counts its
    // calls. Read-only is refused before the callback, so the count stays 0.
    EXPECT_FALSE(f.model.apply(open, [&](const Scenario &) { return ++writes, true; }));
    EXPECT_EQ(writes, 0);
    f.model.setReadOnly(false);
    // This time the write is tried once and refused. The proposal is kept for another try, and the
    // last message is still the assistant's answer, with no line saying it was applied.
    EXPECT_FALSE(f.model.apply(open, [&](const Scenario &) { return ++writes, false; }));
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(f.model.proposal());
    EXPECT_EQ(f.model.error(),
              u"Ce scénario est en lecture seule : la proposition ne peut pas y être appliquée."_s);
    EXPECT_EQ(f.model.messages().last().text, u"Voici"_s);

    Scenario written;
    // Only a write that returns true clears the proposal and the error and adds the confirmation
    // line.
    EXPECT_TRUE(f.model.apply(open, [&](const Scenario &s) { return written = s, true; }));
    EXPECT_EQ(written, proposed);
    EXPECT_FALSE(f.model.proposal());
    EXPECT_FALSE(f.model.error());
    EXPECT_EQ(f.model.messages().last().text,
              u"Proposition appliquée. Vous pouvez annuler avec Ctrl+Z."_s);
}

TEST(AssistantModel, AttachKeepsTheLimitsAndForgetsReadingsOfAnOldConversation)
{
    Fixture f;
    QTemporaryDir dir;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(write(u"d%1.txt"_s.arg(i), "texte"));
    // Of twelve documents ten are kept, and the error tells of the rest.
    test::runTask(f.model.attach(twelve));
    EXPECT_EQ(f.model.attachments().size(), 10);
    EXPECT_EQ(f.model.error(), u"10 documents au plus par message."_s);

    f.model.removeAttachment(f.model.attachments().first());
    EXPECT_EQ(f.model.attachments().size(), 9);
    // Nine and one make ten, which is still allowed, and the successful reading clears the earlier
    // error.
    test::runTask(f.model.attach({write(u"ok.txt"_s, "bien")}));
    EXPECT_EQ(f.model.attachments().size(), 10);
    EXPECT_FALSE(f.model.error());

    // Two readings finishing together still stop at ten.
    f.model.newConversation();
    QStringList six(twelve.begin(), twelve.begin() + 6);
    // Both readings begin with no attachments, so a limit checked only at the start would let 6 +
    // 6 = 12 through. The count has to be checked again when results are added.
    QCoro::Task<void> first = f.model.attach(six);
    QCoro::Task<void> second = f.model.attach(six);
    test::runTask(std::move(first));
    test::runTask(std::move(second));
    EXPECT_EQ(f.model.attachments().size(), 10);
    EXPECT_EQ(f.model.error(), u"10 documents au plus par message."_s);

    // A reading that ends after a new conversation began adds nothing.
    f.model.newConversation();
    // The reading is begun in one conversation and finished in the next, so its documents must not
    // appear in the new one.
    QCoro::Task<void> stale = f.model.attach(six);
    f.model.newConversation();
    test::runTask(std::move(stale));
    EXPECT_TRUE(f.model.attachments().isEmpty());
}

// Documents sent with earlier messages count against the conversation's text as long as they
// stay in the history; a new conversation frees them.
TEST(AssistantModel, SentDocumentsCountAgainstTheConversationText)
{
    Fixture f;
    QTemporaryDir dir;
    auto write = [&](const QString &name, qsizetype characters) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // One ASCII byte is one character, so the sizes below are exact counts of characters.
        file.write(QByteArray(characters, 'a'));
        return file.fileName();
    };
    // Each document holds at most 100,000 characters.
    test::runTask(f.model.attach({write(u"cours1.txt"_s, 100'000), write(u"cours2.txt"_s, 100'000),
                                  write(u"notes.txt"_s, 50'000)}));
    ASSERT_EQ(f.model.attachments().size(), 3);
    f.send(u"Lis ceci"_s, scenario(u"S"_s));
    f.script.answer(0, AssistantReply{u"Lu"_s, std::nullopt});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model.busy(); }));

    // The sent documents hold 250,000 characters. 50,000 more make 300,000 and are accepted;
    // 50,001 make one too many. The refused file comes first in the list, which shows that it
    // neither stops the reading of the next one nor counts against it.
    test::runTask(f.model.attach({write(u"trop.txt"_s, 50'001), write(u"juste.txt"_s, 50'000)}));
    ASSERT_EQ(f.model.attachments().size(), 1);
    EXPECT_EQ(f.model.attachments()[0].name, u"juste.txt"_s);
    EXPECT_EQ(f.model.error(), u"« trop.txt » dépasse la quantité de texte que l’assistant peut "
                               "lire dans une conversation."_s);

    f.model.newConversation();
    // The same file now fits, as nothing else counts any more.
    test::runTask(f.model.attach({write(u"trop.txt"_s, 50'001)}));
    EXPECT_EQ(f.model.attachments().size(), 1);
    EXPECT_FALSE(f.model.error());
}
