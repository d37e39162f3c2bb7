/*
 * Runs the whole assistant panel against a scripted service and reads the resulting widgets,
 * messages and scenario. A request goes from the draft through the view and the model to the
 * script, which records the call; the test then feeds it progress or a reply. The model is busy
 * from the sending until the reply or a cancellation, and much of the panel follows that state. A
 * proposal changes the open scenario once it is applied in the review, not when it arrives.
 * Changes in the settings store reach the view while it is open, and several tests use this to
 * make the service ready or not.
 */
#include "assistant/panel/views/AssistantView.h"

#include "ai/accounts/AIAccountConnections.h"
#include "ai/accounts/AISettingsStore.h"
#include "ai/accounts/AccountCredentials.h"
#include "ai/accounts/AccountStatus.h"
#include "ai/accounts/ChatGPTAuth.h"
#include "assistant/panel/AssistantModel.h"
#include "assistant/panel/views/AssistantComposer.h"
#include "assistant/panel/views/AssistantConversation.h"
#include "assistant/panel/views/AssistantHeader.h"
#include "assistant/panel/views/ChatBubble.h"
#include "assistant/panel/views/CircleButton.h"
#include "assistant/panel/views/ProposalReview.h"
#include "editor/OpenDocument.h"
#include "editor/ScenarioBinding.h"
#include "editor/ScenarioRules.h"
#include "model/ScenarioDocument.h"
#include "model/UserError.h"
#include "style/IconButton.h"
#include "style/StudioStyle.h"
#include "support/AssistantTestStores.h"
#include "support/ChatGPTTestAccount.h"
#include "support/FakeCredentials.h"
#include "support/assistant/panel/ScriptedRespond.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Builds two moments, the first with one activity and the second empty. The ids are fixed, so two
// calls with other titles or minutes give two versions of the same moments, which is what the
// merge test needs.
Scenario scenario(const QString &name, const QString &momentTitle = u"Ouverture"_s,
                  double minutes = 10)
{
    JSONObject activity{{u"id"_s, u"A1"_s}, {u"title"_s, u"Lire"_s}, {u"duration"_s, minutes}};
    return Scenario(
        JSONObject{{u"meta"_s, JSONObject{{u"name"_s, name}}},
                   {u"sessions"_s, JSONArray{JSONObject{{u"id"_s, u"M1"_s},
                                                        {u"title"_s, momentTitle},
                                                        {u"activities"_s, JSONArray{activity}}},
                                             JSONObject{{u"id"_s, u"M2"_s},
                                                        {u"title"_s, u"Bilan"_s},
                                                        {u"activities"_s, JSONArray{}}}}}});
}

// Returns a changed copy and leaves s as it was. The index must exist, since the moment is
// dereferenced without a check; scenario() gives 0 and 1.
Scenario withMomentTitle(const Scenario &s, qsizetype index, const QString &title)
{
    Scenario copy = s;
    Moment moment = *copy.moment(index);
    moment.fields.insert(u"title"_s, title);
    copy.setMoment(moment, index);
    return copy;
}

// Holds a shown panel with what it works on, so a test can act on the view and read the model, the
// script and the binding. An empty model name gives a panel that isn't ready.
struct Panel : test::AssistantTestStores
{
    explicit Panel(bool creationMode = false, const QString &modelName = u"llama3"_s)
        : AssistantTestStores(modelName)
        , model(keys, {}, script.respond())
        , document(ScenarioDocument(scenario(u"Photosynthèse"_s), true, false), QString())
    {
        AssistantServices withSettings = services();
        // A plain widget fills the settings sheet, so the sheet can open without the real settings
        // view.
        withSettings.settingsView = [](QWidget *parent) { return new QWidget(parent); };
        AssistantView::Options options;
        options.readKey = [](const QString &) { return QString(); };
        options.creationMode = creationMode;
        options.onApplied = [this] { ++applied; };
        // Takes the place of the file dialog. The count goes up first, so failed and cancelled
        // openings count too; with no chosen paths it behaves like a cancelled dialog.
        options.chooseFiles = [this](QWidget *) -> std::optional<QStringList> {
            ++chooserOpened;
            if (chooserFails)
                throw UserError(u"Le sélecteur de fichiers n’a pas pu s’ouvrir."_s);
            if (chosen.isEmpty())
                return std::nullopt;
            return chosen;
        };
        view = std::make_unique<AssistantView>(model, binding, withSettings, options);
        view->resize(420, 800);
        // isVisible() is true only for a widget whose parents are shown as well, so the visibility
        // checks need a shown view.
        view->show();
    }

    // Types a request and sends it; waits until the scripted turn was called.
    void send(const QString &text)
    {
        // Counted before submitting, so the wait ends with this request's call and not with one
        // from an earlier turn.
        const qsizetype before = script.calls.size();
        view->draft().replace(text, false);
        view->submit();
        ASSERT_TRUE(QTest::qWaitFor([&] { return script.calls.size() > before; }));
    }
    // Answers the latest call, so send() must come first. It returns once the model is idle, and
    // the widgets can then be read.
    void answer(const QString &message, std::optional<Scenario> proposal = std::nullopt)
    {
        script.answer(script.calls.size() - 1, AssistantReply{message, std::move(proposal)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }));
    }
    // Runs the event loop briefly, so that queued calls and deferred deletions take place before
    // the next check.
    void settle() { QTest::qWait(1); }

    // The order of the members matters: the model is built from keys and script, the binding
    // points to the document, and the view uses model and binding. Being last, the view is
    // destroyed first.
    test::ScriptedRespond script;
    test::FakeCredentials keys;
    AssistantModel model;
    OpenDocument document;
    ScenarioBinding binding{&document, &ScenarioRules::undoMerge, &ScenarioRules::sameContent};
    int applied = 0;
    int chooserOpened = 0;
    QStringList chosen;
    bool chooserFails = false;
    std::unique_ptr<AssistantView> view;
};

// Separators appear as a dash, so one list comparison covers both the entries and their grouping.
QStringList menuTitles(QMenu *menu)
{
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->isSeparator() ? u"—"_s : action->text());
    return titles;
}

} // namespace

TEST(AssistantView, EmptyStateFollowsReadinessAndGoesWithTheFirstLine)
{
    Panel p;
    ASSERT_TRUE(p.view->ready());
    EXPECT_TRUE(p.view->emptyState()->isVisible());
    EXPECT_EQ(p.view->suggestionButtons().size(), 4);
    EXPECT_EQ(p.view->header()->modelMenuButton()->text(), u"Ollama · llama3"_s);
    EXPECT_EQ(p.view->privacyLabel()->text(),
              u"Scénario, échanges et documents joints · traités sur cet ordinateur."_s);
    EXPECT_TRUE(p.view->profileHint()->text().startsWith(u"Enregistrer mon contexte"_s));
    EXPECT_FALSE(p.view->header()->newConversationButton()->isEnabled());

    // Without a model the service isn't ready. The checks follow directly, without a wait, so the
    // view has to update during this call.
    p.store.selectModel(QString());
    EXPECT_FALSE(p.view->ready());
    EXPECT_EQ(p.view->header()->modelMenuButton()->text(), u"Choisir un modèle…"_s);
    EXPECT_FALSE(p.view->privacyLabel()->isVisible());
    EXPECT_TRUE(p.view->emptyState()->isVisible());
    p.store.selectModel(u"llama3"_s);

    p.store.setTeacherProfile(u"Professeure de SVT en 4e"_s);
    // Once a teaching context is saved it is sent along too, so the privacy line must name it
    // first.
    EXPECT_TRUE(p.view->privacyLabel()->text().startsWith(u"Contexte, scénario"_s));
    EXPECT_EQ(p.view->profileHint()->text(), u"Contexte d’enseignement enregistré · Modifier"_s);

    p.send(u"Bonjour"_s);
    EXPECT_FALSE(p.view->emptyState()->isVisible());
    EXPECT_FALSE(p.view->header()->newConversationButton()->isEnabled()); // while busy
    p.answer(u"Salut"_s);
    // The conversation now holds lines and no request runs, which is what makes a new one worth
    // offering.
    EXPECT_TRUE(p.view->header()->newConversationButton()->isEnabled());
}

// Both modes start without a model, so that just the wording of the subtitle differs between them.
TEST(AssistantView, NotReadyEmptyStateSpeaksOfCreationOnlyInCreationMode)
{
    for (bool creation : {false, true}) {
        SCOPED_TRACE(creation);
        Panel p(creation, QString());
        p.settle();
        ASSERT_FALSE(p.view->ready());
        EXPECT_TRUE(p.view->emptyState()->isVisible());
        EXPECT_EQ(p.view->notReadySubtitle()->text(),
                  creation ? u"Connectez le service de votre choix pour créer votre scénario."_s
                           : u"Utilisez un modèle sur votre ordinateur ou connectez un service en "
                             u"ligne."_s);
        // The empty state already explains how to connect; the hint is for a conversation that has
        // lines.
        EXPECT_FALSE(p.view->connectHint()->isVisible());
    }
}

TEST(AssistantView, SuggestionsFillTheComposerAndNeverSend)
{
    Panel p;
    p.view->draft().replace(u"texte tapé"_s, false);
    const int focus = p.view->draft().focusRequest();
    QList<QAbstractButton *> suggestions = p.view->suggestionButtons();
    // A suggestion replaces what was typed and asks for the focus, so the teacher can edit it
    // before sending.
    suggestions[1]->click();
    EXPECT_TRUE(p.view->draft().text().startsWith(u"Construis un scénario de 55 minutes"_s));
    EXPECT_EQ(p.view->draft().focusRequest(), focus + 1);
    EXPECT_TRUE(p.script.calls.isEmpty());
    EXPECT_EQ(p.chooserOpened, 0);

    // The documents suggestion opens the file chooser only without pending documents.
    suggestions[0]->click();
    EXPECT_TRUE(p.view->draft().text().startsWith(u"Crée un scénario pédagogique complet"_s));
    // No paths are chosen yet, so the chooser acts as cancelled; the suggestion's text is in the
    // draft all the same.
    EXPECT_EQ(p.chooserOpened, 1);
    EXPECT_TRUE(p.script.calls.isEmpty());

    // Chosen files are attached and the composer is asked for the focus again.
    QFile notes(p.dir.filePath(u"notes.txt"_s));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("Les volcans d’Auvergne.");
    notes.close();
    p.chosen = {notes.fileName()};
    const int before = p.view->draft().focusRequest();
    p.view->composer()->attachButton()->click();
    // The file is attached some time after the click, hence the wait. The focus is checked
    // afterwards and must have been asked for exactly once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.model.attachments().size() == 1; }));
    EXPECT_EQ(p.view->draft().focusRequest(), before + 1);
    EXPECT_EQ(p.view->composer()->chipNames(), QStringList{u"notes.txt"_s});
    // There are no messages yet, so the pending document alone enables the button.
    EXPECT_TRUE(p.view->header()->newConversationButton()->isEnabled());
    suggestions[0]->click();
    // The suggestion opened the chooser once and the attach button once. With a document pending,
    // the third click must leave the count at 2.
    EXPECT_EQ(p.chooserOpened, 2);

    // The chooser now throws a UserError, which the view must catch and show with its own message.
    p.chooserFails = true;
    p.view->composer()->attachButton()->click();
    EXPECT_EQ(p.view->errorLabel()->text(), u"Le sélecteur de fichiers n’a pas pu s’ouvrir."_s);
    EXPECT_TRUE(p.view->errorRow()->isVisible());
}

TEST(AssistantView, SendShowsProgressThenReviewAppliesAsOneUndoStep)
{
    Panel p;
    p.send(u"  Améliore le scénario  "_s);
    // The history entry may carry more than the typed words, so the request is looked for inside
    // it.
    EXPECT_EQ(p.script.calls[0].history.last().content.contains(u"Améliore le scénario"_s), true);
    EXPECT_EQ(p.view->draft().text(), QString());
    EXPECT_TRUE(p.view->conversation()->waitingView()->isVisible());
    // Until the first progress arrives there is nothing to report, so the waiting view shows
    // without its line.
    EXPECT_FALSE(p.view->conversation()->waitingLine()->isVisible());
    EXPECT_FALSE(p.view->header()->modelMenuButton()->isEnabled());
    EXPECT_EQ(p.view->composer()->sendButton()->icon(), u"stop.fill"_s);

    // Three moments are planned, and those at index 0 and 2 are finished, in an order that leaves
    // a gap. That gives "2 sur 3" and two widgets named "finished".
    p.script.calls[0].progress(
        AssistantProgress{{u"Accueil"_s, u"Expérience"_s, u"Bilan"_s}, {0, 2}});
    p.settle();
    ASSERT_TRUE(p.view->conversation()->waitingLine()->isVisible());
    EXPECT_EQ(p.view->conversation()->waitingLine()->text(),
              u"Plan établi. Rédaction des moments en parallèle : 2 sur 3"_s);
    EXPECT_EQ(p.view->conversation()->waitingView()->findChildren<QWidget *>(u"finished"_s).size(),
              2);

    const Scenario before = p.binding.scenario();
    const Scenario proposal = scenario(u"Photosynthèse"_s, u"Accueil des élèves"_s, 20);
    p.answer(u"Voici une version."_s, proposal);
    EXPECT_FALSE(p.view->conversation()->waitingView()->isVisible());
    ASSERT_TRUE(p.view->proposalCard()->isVisible());
    EXPECT_EQ(p.view->proposalLabel()->text(), u"Proposition prête : Photosynthèse"_s);
    EXPECT_EQ(p.view->bubbles().size(), 2);

    p.view->previewButton()->click();
    ASSERT_NE(p.view->review(), nullptr);
    // The scenario hasn't changed since the request, so the review has no note about a stale
    // proposal.
    EXPECT_EQ(p.view->review()->staleNote(), nullptr);
    p.view->review()->applyButton()->click();
    // The review goes away after the click, so the events have to run before review() can be null.
    p.settle();
    EXPECT_EQ(p.binding.scenario(), proposal);
    EXPECT_EQ(p.applied, 1);
    EXPECT_EQ(p.view->review(), nullptr);
    EXPECT_FALSE(p.view->proposalCard()->isVisible());
    // The proposal changes a title and a duration, yet both must be one step, so that a single
    // undo restores the earlier scenario.
    EXPECT_EQ(p.binding.undoStack()->count(), 1);
    p.binding.undoStack()->undo();
    EXPECT_EQ(p.binding.scenario(), before);
}

TEST(AssistantView, ApplyingAfterTheTeacherEditedMergesBothChanges)
{
    Panel p;
    p.send(u"Allonge la première activité"_s);
    // Changes the duration from 10 to 25 and keeps "Bilan" as the second title. Simply putting it
    // in place of the open scenario would therefore lose the teacher's "Synthèse".
    const Scenario proposal = scenario(u"Photosynthèse"_s, u"Ouverture"_s, 25);
    p.answer(u"Voici."_s, proposal);
    // The teacher retitles the second moment, which the proposal leaves alone.
    p.binding.replace(withMomentTitle(p.binding.scenario(), 1, u"Synthèse"_s));
    p.view->previewButton()->click();
    ASSERT_NE(p.view->review(), nullptr);
    // The edit came after the request, so the review must say that the proposal rests on an
    // earlier state.
    ASSERT_NE(p.view->review()->staleNote(), nullptr);
    p.view->review()->applyButton()->click();
    p.settle();
    const Scenario result = p.binding.scenario();
    EXPECT_EQ(result.moment(1)->fields.value(u"title"_s).toString(), u"Synthèse"_s);
    // The proposal's change to the first moment must survive beside the teacher's change to the
    // second.
    EXPECT_EQ(result.activity(0, 0)->duration(), 25);
    EXPECT_EQ(p.applied, 1);
}

TEST(AssistantView, DiscardKeepsTheScenarioAndStopStopsKeepingTheDraft)
{
    Panel p;
    p.send(u"Propose"_s);
    // A proposal without a name needs other words on its card, here "sans titre".
    p.answer(u"Voici."_s, scenario(u""_s));
    EXPECT_EQ(p.view->proposalLabel()->text(), u"Proposition prête : sans titre"_s);
    const Scenario open = p.binding.scenario();

    // A follow-up runs: "Aperçu" waits, "Écarter" stays and stops it.
    p.send(u"Raccourcis"_s);
    EXPECT_FALSE(p.view->previewButton()->isEnabled());
    EXPECT_TRUE(p.view->discardButton()->isEnabled());
    // One click does two things: it stops the running follow-up and drops the proposal, without
    // touching the open scenario.
    p.view->discardButton()->click();
    p.settle();
    EXPECT_FALSE(p.model.busy());
    EXPECT_FALSE(p.view->proposalCard()->isVisible());
    EXPECT_EQ(p.binding.scenario(), open);
    EXPECT_EQ(p.model.messages().last().text,
              u"Proposition écartée. Le scénario ouvert est conservé."_s);

    p.send(u"Encore"_s);
    // Enters the text as the editor would while the request runs. The button then means stop, so
    // it must neither send this text nor clear it.
    p.view->draft().syncFromEditor(u"suite en cours"_s);
    p.view->composer()->sendButton()->click();
    p.settle();
    EXPECT_FALSE(p.model.busy());
    EXPECT_EQ(p.view->draft().text(), u"suite en cours"_s);
}

TEST(AssistantView, AWholeShownLongLineStaysWholeWhileItStaysInTheConversation)
{
    Panel p;
    p.send(u"Explique"_s);
    // Four characters repeated 500 times make 2000, long enough for the bubble to offer its length
    // toggle.
    p.answer(QString(u"mot "_s).repeated(500));
    ASSERT_EQ(p.view->bubbles().size(), 2);
    ChatBubble *answer = p.view->bubbles()[1];
    ASSERT_NE(answer->lengthToggle(), nullptr);
    answer->lengthToggle()->click();
    p.send(u"Merci"_s);
    p.answer(u"Avec plaisir."_s);
    ASSERT_EQ(p.view->bubbles().size(), 4);
    // The same pointer shows that the bubble was kept when lines were added. A rebuilt bubble
    // would have lost its expanded state.
    EXPECT_EQ(p.view->bubbles()[1], answer);
    EXPECT_TRUE(answer->expanded());
    // The bubbles leave the view here, so answer must not be used after this line.
    p.view->header()->newConversationButton()->click();
    EXPECT_TRUE(p.view->bubbles().isEmpty());
    EXPECT_TRUE(p.view->emptyState()->isVisible());
}

TEST(AssistantView, TheConversationScrollsToItsLastLine)
{
    Panel p;
    // Four long answers are more than the view's height can hold, so there is something to scroll.
    for (int i = 0; i < 4; ++i) {
        p.send(u"Question %1"_s.arg(i));
        p.answer(QString(u"Une réponse assez longue pour prendre de la place. "_s).repeated(12));
    }
    QScrollBar *bar = p.view->conversation()->verticalScrollBar();
    // Layout and scrolling take place in the event loop, hence the wait. A maximum above 0 is
    // required because an unscrollable bar has value and maximum both at 0 and would pass at once.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
}

TEST(AssistantView, ChangingTheModelCancelsTheRunningRequest)
{
    Panel p;
    p.send(u"Bonjour"_s);
    ASSERT_TRUE(p.model.busy());
    p.store.selectModel(u"mistral"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.model.busy(); }));
    // An idle model alone could also mean a finished request; the flag shows that the call itself
    // was cancelled.
    EXPECT_TRUE(p.script.calls[0].cancelled);
    // The teacher's line stays in the conversation although its request was cancelled.
    EXPECT_EQ(p.model.messages().first().text, u"Bonjour"_s);
}

TEST(AssistantView, MenuHoldsModelsOtherServicesAndTheServiceChoice)
{
    Panel p;
    p.view->header()->fillModelMenu();
    // The store has no list of models yet, so the menu offers just the choice of a service.
    EXPECT_EQ(menuTitles(p.view->header()->modelMenu()), QStringList{u"Choisir un service…"_s});

    // The second model comes without a display name, so the menu falls back to its id. The current
    // configuration is passed along with the list.
    p.store.acceptModels({{u"llama3"_s, {}, u"Llama 3"_s}, {u"qwen"_s, {}, {}}},
                         p.store.configuration());
    p.view->header()->fillModelMenu();
    EXPECT_EQ(menuTitles(p.view->header()->modelMenu()),
              (QStringList{u"Llama 3"_s, u"qwen"_s, u"—"_s, u"Choisir un service…"_s}));
    EXPECT_EQ(p.view->header()->modelMenuButton()->text(), u"Ollama · Llama 3"_s);
    // Entry 1 is "qwen" in the list just checked. Triggering it must change the model in the
    // store, not just the button's text.
    p.view->header()->modelMenu()->actions()[1]->trigger();
    EXPECT_EQ(p.store.configuration().model, u"qwen"_s);
}

TEST(AssistantView, SettingsSheetButtonSaysStartOnlyForAReadyCreation)
{
    for (bool creation : {false, true}) {
        SCOPED_TRACE(creation);
        Panel p(creation);
        p.view->header()->settingsButton()->click();
        ASSERT_NE(p.view->settingsSheet(), nullptr);
        EXPECT_EQ(p.view->settingsSheetButton()->text(), creation ? u"Commencer"_s : u"Terminé"_s);
        // The sheet is open at this point, so its button has to follow the readiness live, also in
        // creation mode.
        p.store.selectModel(QString());
        EXPECT_EQ(p.view->settingsSheetButton()->text(), u"Terminé"_s);
        p.view->settingsSheetButton()->click();
        p.settle();
        // The sheet must be gone before the next round, whose panel opens one of its own.
        EXPECT_EQ(p.view->settingsSheet(), nullptr);
    }
}

TEST(AssistantView, CreationWelcomesOnceAndTheDocumentsSuggestionWaitsForTheTeacher)
{
    Panel p(true);
    p.settle();
    // The welcome counts as a message from the assistant, so the empty state is hidden and the
    // documents suggestion moves under the bubbles.
    ASSERT_EQ(p.model.messages().size(), 1);
    EXPECT_EQ(p.model.messages()[0].role, QStringView(ChatEntry::assistant));
    EXPECT_FALSE(p.view->emptyState()->isVisible());
    EXPECT_TRUE(p.view->documentsUnderBubbles()->isVisible());
    // Showing the view again must not add a second welcome.
    p.view->hide();
    p.view->show();
    p.settle();
    EXPECT_EQ(p.model.messages().size(), 1);

    // "Nouvelle conversation" leaves the welcome alone in the conversation.
    p.view->header()->newConversationButton()->click();
    ASSERT_EQ(p.model.messages().size(), 1);
    EXPECT_EQ(p.model.messages()[0].role, QStringView(ChatEntry::assistant));

    p.send(u"Une séance sur les volcans"_s);
    // The suggestion helps to begin, so it goes as soon as the teacher has sent a first line.
    EXPECT_FALSE(p.view->documentsUnderBubbles()->isVisible());
}

TEST(AssistantView, CreationWithoutAUsableServiceOpensTheSettingsAndWelcomesWhenReady)
{
    Panel p(true, QString());
    p.settle();
    EXPECT_TRUE(p.model.messages().isEmpty());
    // Nothing was clicked: the view opened the settings by itself, and the welcome waits because
    // nobody could answer yet.
    ASSERT_NE(p.view->settingsSheet(), nullptr);
    EXPECT_EQ(p.view->settingsSheetButton()->text(), u"Terminé"_s);
    p.store.selectModel(u"llama3"_s);
    EXPECT_EQ(p.view->settingsSheetButton()->text(), u"Commencer"_s);
    // The welcome arrives as soon as the model is chosen, while the sheet is still open.
    ASSERT_EQ(p.model.messages().size(), 1);
}

TEST(AssistantView, ConnectHintOnlyAfterLinesWhenTheServiceStopsBeingReady)
{
    Panel p;
    EXPECT_FALSE(p.view->connectHint()->isVisible());
    p.send(u"Bonjour"_s);
    p.answer(u"Salut"_s);
    EXPECT_FALSE(p.view->connectHint()->isVisible());
    // The conversation has lines and the service stops being ready. The hint then shows beneath
    // them, and the empty state stays hidden.
    p.store.selectModel(QString());
    EXPECT_TRUE(p.view->connectHint()->isVisible());
    EXPECT_FALSE(p.view->emptyState()->isVisible());
}

// Builds its own objects instead of a Panel, which runs on Ollama, because the test needs a
// ChatGPT service with two accounts.
TEST(AssistantView, AnotherChatGPTAccountStopsTheRequestAndTheSubscriptionLineShows)
{
    test::ChatGPTTestAccount chatgpt(true, {u"one"_s, u"two"_s});
    // The settings go to a file in a temporary folder, so the user's own stay untouched.
    QTemporaryDir dir;
    QSettings settings(dir.filePath(u"s.ini"_s), QSettings::IniFormat);
    AISettingsStore store(&settings);
    store.selectProvider(AIProvider::chatgpt);
    store.selectModel(u"gpt-5"_s);
    // Each object refers to ones built before it, so this order also has them destroyed before
    // what they use.
    AIAccountConnections accounts(chatgpt.auth, AIAccountServices{});
    AccountStatus status(store, accounts);
    AccountCredentials credentials(chatgpt.auth);
    test::ScriptedRespond script;
    AssistantModel model(credentials, {}, script.respond());
    OpenDocument document(ScenarioDocument(scenario(u"Plan"_s), true, false), QString());
    ScenarioBinding binding{&document, &ScenarioRules::undoMerge, &ScenarioRules::sameContent};
    // Not shown: showing would refresh the account's models through services this test lacks.
    AssistantView view(model, binding, AssistantServices{store, status, credentials, {}}, {});
    ASSERT_TRUE(view.ready());
    // isVisible() would be false for every child of a view that isn't shown; isHidden() tells
    // whether the line itself was hidden.
    EXPECT_FALSE(view.subscriptionLine()->isHidden());
    EXPECT_EQ(view.subscriptionLine()->findChild<QLabel *>()->text(),
              u"Abonnement ChatGPT utilisé"_s);
    EXPECT_EQ(view.privacyLabel()->text(),
              u"Scénario, échanges et documents joints · transmis à ChatGPT."_s);

    view.draft().replace(u"Bonjour"_s, false);
    view.submit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !script.calls.isEmpty(); }));
    // The running request was started with the other account, so switching must cancel it.
    chatgpt.auth.selectAccount(u"two"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.busy(); }));
    EXPECT_TRUE(script.calls[0].cancelled);

    store.selectProvider(AIProvider::ollama);
    // The line is about a ChatGPT subscription, so it has to go when the provider changes.
    EXPECT_TRUE(view.subscriptionLine()->isHidden());
}

TEST(AssistantView, ScreenshotsWhenAsked)
{
    const QByteArray folder = qgetenv("LUMETRA_SCREENSHOT_DIR");
    // Without the variable the test is skipped and writes nothing.
    if (folder.isEmpty())
        GTEST_SKIP() << "set LUMETRA_SCREENSHOT_DIR to keep pictures";
    auto *app = qobject_cast<QApplication *>(QApplication::instance());
    const QString base = QString::fromLocal8Bit(folder) + u"/assistant-"_s;
    for (const bool dark : {false, true}) {
        // The palette applies to the whole application, so it is set before the panel is built.
        // Each round has a new panel, starting from the empty state.
        StudioStyle::applyPalette(*app, dark);
        const QString suffix = dark ? u"-dark.png"_s : u"-light.png"_s;
        Panel p;
        p.view->resize(420, 760);
        p.settle();
        p.view->grab().save(base + u"empty"_s + suffix);
        p.send(u"Construis une séance de 55 minutes sur la photosynthèse pour des élèves de 6e."_s);
        p.script.calls[0].progress(
            AssistantProgress{{u"Accueil et question de départ"_s,
                               u"Expérience : la feuille à la "
                               u"lumière"_s,
                               u"Mise en commun"_s, u"Bilan et évaluation formative"_s},
                              {0, 2}});
        p.settle();
        p.view->grab().save(base + u"drafting"_s + suffix);
        const Scenario proposal = scenario(u"Photosynthèse en 6e"_s, u"Accueil des élèves"_s, 20);
        p.answer(u"Voici une proposition de séance en quatre moments. J’ai allongé l’activité de "
                 u"lecture et renommé le premier moment."_s,
                 proposal);
        p.settle();
        p.view->grab().save(base + u"conversation"_s + suffix);
        // Edits the scenario after the proposal arrived, so that the picture of the review
        // includes the stale note.
        p.binding.replace(withMomentTitle(p.binding.scenario(), 1, u"Synthèse"_s));
        p.view->previewButton()->click();
        p.settle();
        ASSERT_NE(p.view->review(), nullptr);
        p.view->review()->resize(1000, 720);
        p.settle();
        p.view->review()->grab().save(base + u"review"_s + suffix);
        p.view->review()->close();
    }
    // Puts the light palette back, since tests that run later in this process share the
    // application.
    StudioStyle::applyPalette(*app, false);
}
