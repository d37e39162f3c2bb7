/*
 * Drives the AI settings screen as a user would, with clicks, keystrokes and picker choices, and
 * checks what it shows and what it writes to the settings. The fixture puts fakes under the
 * screen: the vault is a string, the account services and model discovery are coroutines that
 * answer from its fields, and a gate can hold most of them in mid-flight. A test sets those
 * fields, calls open() and then lets the event loop run until the work is over. Opening again
 * replaces the screen, so a reference taken from an earlier open() is dead by then.
 */
#include "ai/accounts/views/AISettingsView.h"

#include "ai/accounts/AIAccountConnections.h"
#include "ai/accounts/AISettingsStore.h"
#include "ai/accounts/AISetupModel.h"
#include "ai/accounts/ChatGPTAuth.h"
#include "ai/accounts/views/AIAccountSettingsPanel.h"
#include "ai/accounts/views/AIStatusLine.h"
#include "ai/accounts/views/TeacherProfileSection.h"
#include "ai/clients/CredentialStore.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "style/StudioStyle.h"
#include "support/FakeHttpServer.h"
#include "support/MemorySecretStore.h"
#include "support/TestEnvironment.h"
#include "support/ai/accounts/AccountCalls.h"
#include "support/ai/accounts/RedirectingAccess.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>
#include <memory>

using namespace lumetra;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeHttpServer;
using test::held;
using test::registration;
using test::vaultOf;

namespace {

// Whether a widget is shown as far as its form row goes (hidden rows hide their field).
bool shown(QWidget *widget) { return widget->isVisibleTo(widget->window()); }

// Owns everything a screen refers to. The service lambdas capture this and read gate, failure and
// other fields when they run. Some of those are declared after view and would be destroyed before
// it, which is why the destructor takes the screen and the accounts down by hand.
class AISettingsViewTest : public ::testing::Test
{
protected:
    AISettingsViewTest()
    {
        // memory is a member, so it already exists here and is still alive when the destructor
        // body detaches it.
        CredentialStore::setSecretStore(&memory);
        makeAccounts({});
    }
    ~AISettingsViewTest() override
    {
        // Cancelling the gate lets the coroutines parked on it resume. They may still need the
        // accounts, hence the order: drop the screen, cancel what runs, give the event loop 30 ms
        // to finish it, and then free the accounts.
        if (gate)
            gate->cancel();
        view.reset();
        accounts->cancel();
        settle(30ms);
        accounts.reset();
        CredentialStore::setSecretStore(nullptr);
    }

    // Rebuilds the account layer on the given registrations. The screen was given *accounts and
    // the accounts *chatgpt, so both are released from the top down before chatgpt is replaced. No
    // screen is left afterwards; a test calls open() next.
    void makeAccounts(const QList<ChatGPTCredential> &registrations)
    {
        vaultText = vaultOf(registrations);
        view.reset();
        accounts.reset();
        // The vault is read from and written to vaultText, so a registration changed by the screen
        // shows up in that string. With vaultUnreadable set, each read throws as a keyring that
        // cannot be read would.
        chatgpt = std::make_unique<ChatGPTAuth>(
            &defaults, ChatGPTOAuthClient(NetworkSession{&access, nullptr, 1.0}),
            [this](const QString &) -> QString {
                if (vaultUnreadable)
                    throw ScenarioError::invalid(u"keyring"_s);
                return vaultText;
            },
            [this](const QString &text, const QString &) { vaultText = text; });
        AIAccountServices services;
        services.claudeAccount =
            [this](QPointer<CancelToken> token) -> QCoro::Task<std::optional<ClaudeCodeAccount>> {
            co_await held(gate, token);
            // Read after the wait, so the answer is the account as it stands when the gate lets
            // go, not when the call began.
            const std::optional<ClaudeCodeAccount> account = claudeAccount;
            co_return account;
        };
        services.claudeSignIn =
            [this](QPointer<CancelToken> token) -> QCoro::Task<ClaudeCodeAccount> {
            co_await held(gate, token);
            // Signing in records the account, so a later call of the claudeAccount service finds
            // it too.
            claudeAccount = ClaudeCodeAccount{u"prof@college.test"_s};
            const ClaudeCodeAccount account = *claudeAccount;
            co_return account;
        };
        services.subscriptionModels =
            [this](AIProvider, bool, QPointer<CancelToken> token) -> QCoro::Task<QList<AIModel>> {
            co_await held(gate, token);
            // The same single model whichever provider asks. A picker that shows other names, as
            // Claude's does, did not get them from here.
            co_return QList<AIModel>{AIModel{u"grok-4"_s, std::nullopt, u"Grok 4"_s}};
        };
        // This one does not wait on the gate, so ChatGPT's models cannot be held in mid-flight by
        // a test.
        services.chatGPTModels = [](QString, NetworkSession) -> QCoro::Task<QList<AIModel>> {
            co_return QList<AIModel>{AIModel{u"gpt-5"_s, std::nullopt, std::nullopt}};
        };
        accounts = std::make_unique<AIAccountConnections>(*chatgpt, services);
    }

    // Builds a fresh screen from the current fields and shows it. With fakeSetup unset, makeSetup
    // stays empty and the screen uses its own setup, which sends real requests; the flag therefore
    // has to be set before this call.
    AISettingsView &open(bool show = true)
    {
        AISettingsView::Tools tools;
        tools.installed = [this](AIProvider) { return toolInstalled; };
        if (fakeSetup)
            tools.makeSetup = [this] {
                return std::make_unique<AISetupModel>(
                    AISetupModel::ReadKey{}, AISetupModel::SaveKey{},
                    [this](AIConfiguration c, QString,
                           NetworkSession session) -> QCoro::Task<QList<AIModel>> {
                        // Noted ahead of the gate, so an attempt that is held or cancelled counts
                        // as well.
                        discoveries.append(AISettingsStore::connectionKey(c));
                        co_await held(gate, session.cancel);
                        // failure and listed are read after the wait, so changing them between two
                        // clicks decides how the next attempt ends.
                        if (failure)
                            throw ScenarioError::invalid(*failure);
                        const QList<AIModel> models = listed;
                        co_return models;
                    });
            };
        view = std::make_unique<AISettingsView>(settings, *accounts, nullptr, tools);
        if (show) {
            view->show();
            settle(10ms);
        }
        return *view;
    }
    // Runs the event loop for the whole time given, and at least once even for zero. It waits for
    // nothing in particular; where a test needs an outcome it uses waitUntil, which stops as soon
    // as the condition holds.
    static void settle(std::chrono::milliseconds time = 20ms)
    {
        const QDeadlineTimer deadline(time);
        do
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        while (!deadline.hasExpired());
    }
    template <typename Done> static bool waitUntil(Done done)
    {
        const QDeadlineTimer deadline(5s);
        while (!done() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // Asked once more after the loop, so a condition that came true in the last pass before
        // the 5 s limit still counts.
        return done();
    }
    // Finds a widget by its object name. A missing one is recorded as a failure and returned as
    // null, and callers use the result directly, so a name changed in the view has to be changed
    // in these tests too.
    template <typename T> T *child(const char *name) const
    {
        T *found = view->findChild<T *>(QLatin1StringView(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void choose(AIProvider provider)
    {
        QComboBox *picker = view->servicePicker();
        // Looked up by the provider's raw value, so the heading rows and the translated titles do
        // not matter.
        const int index = picker->findData(provider.rawValue(), Qt::UserRole);
        ASSERT_GE(index, 0);
        picker->setCurrentIndex(index);
        // setCurrentIndex does not send activated, which Qt keeps for choices made by the user.
        // Without this line the picker would show the new provider while a screen listening for
        // the user's choice heard nothing.
        emit picker->activated(index);
        settle(5ms);
    }
    // Searches each form below the field's parent, because a screen may hold several. A form that
    // does not contain the field gives no label and is passed over; with no match at all the
    // result is an empty string.
    QString formLabel(QWidget *field) const
    {
        QWidget *parent = field->parentWidget();
        for (QFormLayout *form : parent->findChildren<QFormLayout *>()) {
            if (auto *label = qobject_cast<QLabel *>(form->labelForField(field)))
                return label->text();
        }
        return {};
    }
    QStringList entries(QComboBox *picker) const
    {
        QStringList result;
        for (int i = 0; i < picker->count(); ++i)
            result.append(picker->itemText(i));
        return result;
    }
    void useRealKeyring()
    {
        // Never the user's keyring: libsecret's file backend, in a file of this process's own
        // test home (test processes run side by side and would rewrite a shared file).
        qputenv("SECRET_BACKEND", "file");
        qputenv("SECRET_FILE_TEST_PATH", QFile::encodeName(test::homeFolder() + u"/keyring"_s));
        qputenv("SECRET_FILE_TEST_PASSWORD", "lumetra-tests");
        // Null detaches the in-memory store, so CredentialStore goes to libsecret from here on.
        // The variables above are set first so that its first access already finds the file
        // backend.
        CredentialStore::setSecretStore(nullptr);
    }

    // Declaration order counts in this group: defaults takes its path from dir, settings works on
    // defaults, and access is built with the port of server. Each has to exist before the next one
    // is made.
    test::MemorySecretStore memory;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(u"settings.ini"_s), QSettings::IniFormat};
    AISettingsStore settings{&defaults};
    FakeHttpServer server;
    test::RedirectingAccess access{server.port()};
    QString vaultText;
    bool vaultUnreadable = false;
    std::optional<ClaudeCodeAccount> claudeAccount;
    std::unique_ptr<ChatGPTAuth> chatgpt;
    std::unique_ptr<AIAccountConnections> accounts;
    std::unique_ptr<AISettingsView> view;
    // Asked for at each lookup of a tool, so a test can change it while a screen is open and see
    // when the screen looks again.
    bool toolInstalled = true;
    bool fakeSetup = true;
    QStringList discoveries;
    QList<AIModel> listed{AIModel{u"a"_s, std::nullopt, std::nullopt},
                          AIModel{u"b"_s, std::nullopt, std::nullopt}};
    std::optional<QString> failure;
    // Null lets the services answer at once. Once set, calls made after that wait until it is
    // cancelled or their own token is, which keeps an operation busy for as long as a test needs
    // to look at it.
    std::shared_ptr<CancelToken> gate;
};

} // namespace

TEST_F(AISettingsViewTest, ServicePickerGroupsTheProvidersAndSwitchesTheStore)
{
    AISettingsView &v = open();
    QComboBox *picker = v.servicePicker();
    EXPECT_EQ(
        entries(picker),
        (QStringList{u"Avec votre compte"_s, u"ChatGPT"_s, u"Claude (via Claude Code)"_s,
                     u"Gemini / Antigravity"_s, u"Grok"_s, u"Sur cet ordinateur"_s, u"Ollama"_s,
                     u"LM Studio"_s, u"Avec une clé API"_s, u"OpenAI"_s, u"Mistral"_s,
                     u"Claude (clé API)"_s, u"Gemini (clé API)"_s, u"Autre service compatible"_s}));
    auto *model = qobject_cast<QStandardItemModel *>(picker->model());
    // These rows are the group headings. Four account services follow the first, two local servers
    // the second and five services with a key the third.
    for (int header : {0, 5, 8})
        EXPECT_FALSE(model->item(header)->isSelectable());
    // The settings file starts out empty in a fresh folder, so this is the default provider.
    EXPECT_EQ(picker->currentText(), u"Ollama"_s);

    choose(AIProvider::mistral);
    // The choice reaches the settings at once, with no separate save step.
    EXPECT_EQ(settings.configuration().provider, u"mistral"_s);
    EXPECT_EQ(defaults.value(u"ai.provider"_s).toString(), u"mistral"_s);
    EXPECT_FALSE(shown(v.accountPanel()));
    choose(AIProvider::grok);
    // For an account service the panel takes the place of the key setup and its main button.
    EXPECT_TRUE(shown(v.accountPanel()));
    EXPECT_FALSE(shown(child<QWidget>("setupMainButton")));
}

TEST_F(AISettingsViewTest, FieldsAndLinksFollowTheKindOfProvider)
{
    struct Case
    {
        AIProvider provider;
        bool endpointInAssistant;
        QString keyLabel; // empty: no key field
        bool keyLink;
        QString installLink;
        bool footer;
    };
    // Of these providers, compatible alone asks for its address in the main part. LM Studio has a
    // key field too, but in the advanced part, so it counts as having none here. toolInstalled is
    // true throughout, yet both local servers still offer their link.
    const Case cases[] = {
        {AIProvider::compatible, true, u"Clé API (si nécessaire)"_s, false, {}, true},
        {AIProvider::openai, false, u"Clé API"_s, true, {}, true},
        {AIProvider::anthropic, false, u"Clé API"_s, true, {}, true},
        {AIProvider::ollama, false, {}, false, u"Installer Ollama"_s, false},
        {AIProvider::lmstudio, false, {}, false, u"Installer LM Studio"_s, false},
        {AIProvider::chatgpt, false, {}, false, {}, false},
    };
    AISettingsView &v = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.provider.rawValue().toStdString());
        choose(c.provider);
        EXPECT_EQ(shown(child<QLineEdit>("endpointField")), c.endpointInAssistant);
        EXPECT_EQ(shown(v.keyField()), !c.keyLabel.isEmpty());
        if (!c.keyLabel.isEmpty()) {
            EXPECT_EQ(formLabel(v.keyField()), c.keyLabel);
            EXPECT_EQ(v.keyField()->echoMode(), QLineEdit::Password) << "a pasted key is masked";
        }
        EXPECT_EQ(shown(child<QLabel>("keyLink")), c.keyLink);
        QLabel *install = child<QLabel>("installLink");
        EXPECT_EQ(shown(install), !c.installLink.isEmpty());
        if (!c.installLink.isEmpty()) {
            EXPECT_TRUE(install->text().contains(c.installLink));
        }
    }
}

TEST_F(AISettingsViewTest, MainButtonNeedsAKeyOnlyWhereTheProviderRequiresOne)
{
    AISettingsView &v = open();
    for (AIProvider p : {AIProvider::openai, AIProvider::mistral, AIProvider::gemini}) {
        SCOPED_TRACE(p.rawValue().toStdString());
        choose(p);
        // Three spaces do not count as a key. The next keystrokes make the field "   sk", which
        // does.
        QTest::keyClicks(v.keyField(), u"   "_s);
        EXPECT_FALSE(v.mainButton()->isEnabled());
        QTest::keyClicks(v.keyField(), u"sk"_s);
        EXPECT_TRUE(v.mainButton()->isEnabled());
        v.keyField()->clear();
        // clear() does not send textEdited, which Qt keeps for edits by the user. Sent by hand, it
        // tells the screen that the field is empty before the next provider is chosen.
        emit v.keyField()->textEdited(QString());
    }
    // Nothing is typed for these: the key is optional or does not exist, so the button must not
    // wait for one.
    for (AIProvider p : {AIProvider::compatible, AIProvider::ollama, AIProvider::lmstudio}) {
        SCOPED_TRACE(p.rawValue().toStdString());
        choose(p);
        EXPECT_TRUE(v.mainButton()->isEnabled());
    }
}

TEST_F(AISettingsViewTest, ConnectsACompatibleServerAndSavesItsKeyInTheSecretService)
{
    // Both switches come before open(). The screen then builds its real setup, which reaches the
    // fake server over HTTP and keeps the key through CredentialStore.
    useRealKeyring();
    fakeSetup = false;
    // The first model has no display name and is listed by its ID. The second is listed as "Qwen
    // 2.5", but choosing it must store "qwen2.5".
    server.enqueue(FakeHttpServer::response(
        200, R"({"data":[{"id":"mistral-small"},{"id":"qwen2.5","display_name":"Qwen 2.5"}]})",
        {{"Content-Type", "application/json"}}));
    AISettingsView &v = open();
    choose(AIProvider::compatible);
    QLineEdit *endpoint = child<QLineEdit>("endpointField");
    // Selected first, so that typing replaces the address in the field instead of adding to it.
    endpoint->selectAll();
    QTest::keyClicks(endpoint, server.url(u"/v1"_s).toString());
    EXPECT_EQ(settings.configuration().endpoint, server.url(u"/v1"_s).toString());
    QTest::keyClicks(v.keyField(), u"sk-ecole-42"_s);
    EXPECT_EQ(v.connectionTitle(), u"Connecter"_s);
    EXPECT_TRUE(shown(child<QLabel>("modelHint")));
    // Taken once the address has been typed, because the key is filed under provider and address
    // together. A value from before the typing would name another entry.
    const QString account = AISettingsStore::connectionKey(settings.configuration());
    EXPECT_TRUE(CredentialStore::read(account).isEmpty()) << "typing alone saves nothing";

    QTest::mouseClick(v.mainButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !v.setup().busy(); }));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("Authorization"), "Bearer sk-ecole-42");
    EXPECT_EQ(child<AIStatusLine>("setupStatus")->text(),
              u"Service connecté. Choisissez votre modèle."_s);
    EXPECT_FALSE(child<AIStatusLine>("setupStatus")->failure());
    EXPECT_EQ(entries(v.modelPicker()),
              (QStringList{u"Choisir un modèle…"_s, u"mistral-small"_s, u"Qwen 2.5"_s}));
    EXPECT_EQ(v.mainButton()->text(), u"Actualiser les modèles"_s);
    EXPECT_EQ(CredentialStore::read(account), u"sk-ecole-42"_s);
    // QSettings writes to disk at a time of its own choosing. sync() brings the file up to date,
    // so that searching its raw bytes for the key means something.
    defaults.sync();
    QFile stored(defaults.fileName());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("sk-ecole")) << "the key never reaches the settings";

    // Row 0 is the prompt, so row 2 is the second model.
    v.modelPicker()->setCurrentIndex(2);
    emit v.modelPicker()->activated(2);
    EXPECT_EQ(settings.configuration().model, u"qwen2.5"_s);

    // The next screen loads the saved key for this address; removing it empties the keyring.
    open();
    // v referred to the screen that open() has just replaced, hence view from here on.
    EXPECT_EQ(view->setup().key(), u"sk-ecole-42"_s);
    child<QToolButton>("advancedDisclosure")->click();
    QPushButton *remove = child<QPushButton>("removeKeyButton");
    ASSERT_TRUE(shown(remove));
    remove->click();
    EXPECT_TRUE(CredentialStore::read(account).isEmpty());
    EXPECT_EQ(child<AIStatusLine>("setupStatus")->text(),
              u"Clé supprimée du trousseau du système."_s);
    CredentialStore::save(QString(), account);
}

TEST_F(AISettingsViewTest, ButtonTitleAndModelHintFollowTheAttempt)
{
    // Follows the button through one attempt: "Connecter" before it, "Réessayer" after a failure,
    // "Vérifier la connexion" while the model is typed by hand, and "Actualiser les modèles" once
    // a list has arrived.
    AISettingsView &v = open();
    choose(AIProvider::mistral);
    QTest::keyClicks(v.keyField(), u"k"_s);
    EXPECT_EQ(v.mainButton()->text(), u"Connecter"_s);
    EXPECT_TRUE(shown(child<QLabel>("modelHint")));
    EXPECT_FALSE(shown(v.modelPicker()));

    failure = u"Service injoignable."_s;
    v.mainButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !v.setup().busy(); }));
    EXPECT_EQ(v.mainButton()->text(), u"Réessayer"_s);
    EXPECT_FALSE(shown(child<QLabel>("modelHint"))) << "a status replaces the hint";
    EXPECT_TRUE(child<AIStatusLine>("setupStatus")->failure());
    EXPECT_EQ(child<AIStatusLine>("setupStatus")->iconName(), u"exclamationmark.triangle"_s);

    child<QToolButton>("advancedDisclosure")->click();
    child<QCheckBox>("manualSwitch")->click();
    EXPECT_EQ(v.mainButton()->text(), u"Vérifier la connexion"_s);
    EXPECT_EQ(child<QLabel>("modelFooter")->text(),
              u"Le test envoie un bref message, sans votre scénario. Le service peut le "
              u"facturer."_s);

    // A second click switches manual entry off again. The button then goes back to discovery,
    // which succeeds now that failure is empty.
    child<QCheckBox>("manualSwitch")->click();
    failure.reset();
    v.mainButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !v.setup().busy(); }));
    EXPECT_EQ(v.mainButton()->text(), u"Actualiser les modèles"_s);
}

TEST_F(AISettingsViewTest, AConfiguredModelMissingFromTheListIsStillOffered)
{
    // Prepared before the screen exists. The list lacks the chosen model, so the picker has to add
    // it: the prompt at row 0, the chosen model at row 1, then the two listed ones.
    settings.selectProvider(AIProvider::openai);
    settings.selectModel(u"gpt-4.1-custom"_s);
    settings.acceptModels({AIModel{u"gpt-4o"_s, std::nullopt, std::nullopt},
                           AIModel{u"llama3:8b"_s, 4'700'000'000, std::nullopt}},
                          settings.configuration());
    AISettingsView &v = open();
    EXPECT_TRUE(shown(v.modelPicker()));
    // 4'700'000'000 bytes reads "4,7 Go", in units of 1000 with a French comma. A model without a
    // size shows its name alone.
    EXPECT_EQ(entries(v.modelPicker()), (QStringList{u"Choisir un modèle…"_s, u"gpt-4.1-custom"_s,
                                                     u"gpt-4o"_s, u"llama3:8b · 4,7 Go"_s}));
    EXPECT_EQ(v.modelPicker()->currentIndex(), 1);
}

TEST_F(AISettingsViewTest, ManualEntryReplacesThePickerAndEndsWithTheConnection)
{
    settings.selectProvider(AIProvider::mistral);
    settings.acceptModels({AIModel{u"a"_s, std::nullopt, std::nullopt}}, settings.configuration());
    AISettingsView &v = open();
    QTest::keyClicks(v.keyField(), u"k"_s);
    // Holds the attempt in mid-flight. The gate is not released here, so it must be the switch
    // that ends the busy state.
    gate = std::make_shared<CancelToken>();
    v.mainButton()->click();
    ASSERT_TRUE(v.setup().busy());
    child<QToolButton>("advancedDisclosure")->click();
    child<QCheckBox>("manualSwitch")->click();
    EXPECT_TRUE(v.manualModel());
    EXPECT_FALSE(v.setup().busy()) << "the switch stops the running attempt";
    EXPECT_FALSE(shown(v.modelPicker()));
    QLineEdit *manual = child<QLineEdit>("manualModelField");
    ASSERT_TRUE(shown(manual));
    // The field starts from the model in use. What replaces it is typed with a space at each end,
    // and the settings must receive it trimmed.
    EXPECT_EQ(manual->text(), u"a"_s);
    manual->selectAll();
    QTest::keyClicks(manual, u" mistral-large-latest "_s);
    EXPECT_EQ(settings.configuration().model, u"mistral-large-latest"_s);

    // Another address ends manual entry.
    QLineEdit *endpoint = child<QLineEdit>("advancedEndpointField");
    QTest::keyClicks(endpoint, u"x"_s);
    EXPECT_FALSE(v.manualModel());
    EXPECT_FALSE(shown(manual));
    // The edited address had switched manual entry off, so this click switches it on again for the
    // second way of ending it, a change of provider.
    child<QCheckBox>("manualSwitch")->click();
    choose(AIProvider::openai);
    EXPECT_FALSE(v.manualModel());
}

TEST_F(AISettingsViewTest, OnlyAChangedConnectionKeyPreparesAgain)
{
    AISettingsView &v = open();
    ASSERT_TRUE(waitUntil([&] { return !v.setup().busy(); }));
    EXPECT_EQ(discoveries, QStringList{u"ollama:http://127.0.0.1:11434"_s})
        << "a local server is detected when the screen shows";
    EXPECT_EQ(entries(v.modelPicker()), (QStringList{u"Choisir un modèle…"_s, u"a"_s, u"b"_s}));

    child<QToolButton>("advancedDisclosure")->click();
    QLineEdit *endpoint = child<QLineEdit>("advancedEndpointField");
    // Moves the cursor to the end without selecting, so the slash is added after the port.
    endpoint->end(false);
    QTest::keyClicks(endpoint, u"/"_s);
    settle(5ms);
    EXPECT_EQ(discoveries.size(), 1) << "the same key: nothing prepared";
    EXPECT_EQ(settings.configuration().endpoint, u"http://127.0.0.1:11434/"_s);
    EXPECT_TRUE(settings.models().isEmpty());
    QPushButton *reset = child<QPushButton>("resetEndpointButton");
    EXPECT_TRUE(shown(reset)) << "one slash from the default";

    QTest::keyClicks(endpoint, u"x"_s);
    EXPECT_EQ(discoveries.size(), 1) << "an address change prepares without detecting";
    reset->click();
    EXPECT_EQ(settings.configuration().endpoint, u"http://127.0.0.1:11434"_s);
    EXPECT_FALSE(shown(reset));

    choose(AIProvider::lmstudio);
    ASSERT_TRUE(waitUntil([&] { return !v.setup().busy(); }));
    EXPECT_EQ(discoveries.last(), u"lmstudio:http://127.0.0.1:1234/v1"_s)
        << "a new provider is detected";
}

TEST_F(AISettingsViewTest, ChangingProviderCancelsAKeyAttemptButNotDuringAnAccountOperation)
{
    AISettingsView &v = open();
    choose(AIProvider::mistral);
    QTest::keyClicks(v.keyField(), u"k"_s);
    gate = std::make_shared<CancelToken>();
    v.mainButton()->click();
    ASSERT_TRUE(v.setup().busy());
    // A key attempt leaves the picker usable, and choosing another provider cancels it without the
    // gate being released.
    EXPECT_TRUE(v.servicePicker()->isEnabled());
    EXPECT_TRUE(shown(child<QWidget>("setupBusyRow")));
    choose(AIProvider::openai);
    EXPECT_FALSE(v.setup().busy());

    choose(AIProvider::claude);
    // The same gate now holds the account call. During such an operation the picker is locked, so
    // the provider cannot change under it; it is usable again once the call has ended.
    v.accountPanel()->mainButton()->click();
    ASSERT_TRUE(accounts->busy());
    EXPECT_FALSE(v.servicePicker()->isEnabled());
    gate->cancel();
    ASSERT_TRUE(waitUntil([&] { return !accounts->busy(); }));
    EXPECT_TRUE(v.servicePicker()->isEnabled());
}

TEST_F(AISettingsViewTest, KeyRemovalAndAdvancedFooter)
{
    AISettingsView &v = open();
    child<QToolButton>("advancedDisclosure")->click();
    EXPECT_TRUE(v.advancedExpanded());
    QPushButton *remove = child<QPushButton>("removeKeyButton");
    QLabel *footer = child<QLabel>("advancedFooter");
    EXPECT_FALSE(shown(remove)) << "Ollama keeps no key";
    EXPECT_EQ(footer->text(), u"Les demandes et votre scénario restent sur cet ordinateur."_s);

    choose(AIProvider::lmstudio);
    QLineEdit *key = child<QLineEdit>("advancedKeyField");
    ASSERT_TRUE(shown(key));
    EXPECT_FALSE(shown(remove));
    // One character is enough for the removal button to appear, before anything has been saved.
    QTest::keyClicks(key, u"l"_s);
    EXPECT_TRUE(shown(remove));

    // The footer goes by the address, not by the provider. LM Studio is still chosen, but text
    // that is not an address of this computer brings the notice about sending the scenario.
    QLineEdit *endpoint = child<QLineEdit>("advancedEndpointField");
    endpoint->selectAll();
    QTest::keyClicks(endpoint, u"not an address"_s);
    EXPECT_EQ(footer->text(), u"Votre scénario sera transmis à ce service uniquement lorsque vous "
                              u"solliciterez l’assistant."_s);
}

TEST_F(AISettingsViewTest, InstallLinksShowOnlyWhileTheToolIsMissing)
{
    // The flag is read when a provider is chosen, so it is set ahead of the choice below. Changing
    // it later has no effect on the link until the next choice.
    toolInstalled = false;
    AISettingsView &v = open();
    choose(AIProvider::claude);
    QLabel *install = child<QLabel>("installLink");
    EXPECT_TRUE(shown(install));
    EXPECT_TRUE(install->text().contains(u"Installer Claude Code"_s));
    choose(AIProvider::grok);
    EXPECT_TRUE(install->text().contains(u"Installer Grok Build"_s));
    EXPECT_EQ(child<QLabel>("serviceDescription")->text(),
              u"Utilisez votre compte avec Grok Build, sans clé API."_s);

    toolInstalled = true;
    EXPECT_TRUE(shown(install)) << "looked up again only on a change";
    choose(AIProvider::claude);
    EXPECT_FALSE(shown(install));
    EXPECT_TRUE(v.cliInstalled());
}

TEST_F(AISettingsViewTest, TeacherProfileIsSavedOnEveryKeystroke)
{
    open();
    QPlainTextEdit *editor = view->profileSection()->editor();
    EXPECT_TRUE(editor->placeholderText().startsWith(u"Exemple :\nJ’enseigne le français"_s));
    EXPECT_EQ(editor->accessibleName(), u"Mon contexte d’enseignement"_s);
    // A single letter first, checked while the field still has the rest to come: neither leaving
    // the field nor a button is needed to save.
    QTest::keyClicks(editor, u"C"_s);
    EXPECT_EQ(settings.teacherProfile(), u"C"_s);
    EXPECT_EQ(defaults.value(u"ai.teacherProfile"_s).toString(), u"C"_s);
    QTest::keyClicks(editor, u"ollege, 6e"_s);
    EXPECT_EQ(settings.teacherProfile(), u"College, 6e"_s);

    // 100 characters too many: the text is cut to 4000 both in the settings and in the editor
    // itself.
    editor->setPlainText(QString(4100, u'x'));
    EXPECT_EQ(settings.teacherProfile().size(), 4000);
    EXPECT_EQ(editor->toPlainText().size(), 4000) << "the editor shows what is kept";
}

TEST_F(AISettingsViewTest, HidingTheScreenStopsBothKindsOfOperation)
{
    AISettingsView &v = open();
    choose(AIProvider::mistral);
    QTest::keyClicks(v.keyField(), u"k"_s);
    gate = std::make_shared<CancelToken>();
    v.mainButton()->click();
    ASSERT_TRUE(v.setup().busy());
    // The attempt is still held here, so it must be hiding that ends it. No wait follows, as the
    // state has to change at once, and the models of the stopped attempt must not arrive.
    v.hide();
    EXPECT_FALSE(v.setup().busy());
    EXPECT_TRUE(settings.models().isEmpty());
}

// The account panel, driven through the fake account tools.
TEST_F(AISettingsViewTest, ClaudeAccountConnectsAndDisconnects)
{
    settings.selectProvider(AIProvider::claude);
    AISettingsView &v = open();
    AIAccountSettingsPanel *panel = v.accountPanel();
    EXPECT_EQ(panel->mainButton()->text(), u"Continuer avec Claude"_s);
    QPushButton *remove = panel->findChild<QPushButton *>(u"removeButton"_s);
    EXPECT_FALSE(shown(remove));
    // The label sits inside the widget that is the form row's field. Visibility is therefore read
    // from its parent.
    EXPECT_FALSE(shown(panel->findChild<QWidget *>(u"accountValue"_s)->parentWidget()));

    // claudeAccount is still empty, so the address shown afterwards can have come from the sign-in
    // service alone.
    panel->mainButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !accounts->busy(); }));
    EXPECT_TRUE(panel->ready());
    EXPECT_EQ(panel->findChild<QLabel *>(u"accountValue"_s)->text(), u"prof@college.test"_s);
    EXPECT_EQ(panel->mainButton()->text(), u"Actualiser"_s);
    EXPECT_TRUE(shown(remove));
    // These names belong to the application: the fake model service would have answered "Grok 4".
    // One of them is chosen without the user picking it.
    EXPECT_EQ(entries(panel->modelPicker()),
              (QStringList{u"Choisir un modèle…"_s, u"Sonnet"_s, u"Opus"_s, u"Haiku"_s}));
    EXPECT_EQ(panel->modelPicker()->currentText(), u"Sonnet"_s);
    EXPECT_EQ(entries(panel->effortPicker()),
              (QStringList{u"Réduit (plus rapide)"_s, u"Moyen"_s, u"Élevé (plus lent)"_s}));
    panel->effortPicker()->setCurrentIndex(2);
    emit panel->effortPicker()->activated(2);
    EXPECT_EQ(settings.configuration().effort, AIEffort::high);
    EXPECT_TRUE(panel->footer()->text().endsWith(u"consomme davantage votre quota."_s));
    EXPECT_EQ(panel->status()->text(), u"Claude est prêt avec votre compte Claude Code."_s);

    // Removal clears the application's own permission and leaves claudeAccount in the fixture as
    // it was, in keeping with the message that the Claude Code connection is kept.
    remove->click();
    ASSERT_TRUE(waitUntil([&] { return !accounts->busy(); }));
    EXPECT_FALSE(settings.claudeEnabled());
    EXPECT_EQ(panel->status()->text(), u"Compte retiré de l’application. Votre connexion dans "
                                       u"Claude Code est conservée."_s);
    EXPECT_EQ(panel->mainButton()->text(), u"Continuer avec Claude"_s);
    EXPECT_FALSE(shown(panel->modelPicker()));
}

TEST_F(AISettingsViewTest, AgentPanelBeforeAndAfterItsConnection)
{
    // Allowed before the screen opens, so that preparing it already asks for the models and stops
    // at the gate.
    settings.enableSubscription(AIProvider::grok, true);
    settings.selectProvider(AIProvider::grok);
    gate = std::make_shared<CancelToken>();
    AISettingsView &v = open();
    AIAccountSettingsPanel *panel = v.accountPanel();
    // The screen's preparation is loading the models.
    ASSERT_TRUE(accounts->busy());
    EXPECT_TRUE(shown(panel->findChild<QWidget *>(u"busyRow"_s)));
    EXPECT_FALSE(shown(panel->mainButton()));
    EXPECT_FALSE(panel->findChild<QPushButton *>(u"removeButton"_s)->isEnabled());
    // The gate is still closed, so cancelling has to end the operation by itself and at once. The
    // panel then offers to connect again, and the removal button stays because the service is
    // still enabled.
    panel->findChild<QPushButton *>(u"cancelButton"_s)->click();
    EXPECT_FALSE(accounts->busy());
    EXPECT_EQ(panel->mainButton()->text(), u"Continuer avec Grok"_s);
    EXPECT_TRUE(shown(panel->findChild<QPushButton *>(u"removeButton"_s)));
    EXPECT_TRUE(panel->footer()->text().startsWith(u"Installez Grok Build, puis"_s));

    // Without a gate the next call goes straight through.
    gate.reset();
    panel->mainButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !accounts->busy(); }));
    // The fake gives no address for Grok, so the row is labelled as a connection and names the
    // tool instead.
    EXPECT_EQ(formLabel(panel->findChild<QWidget *>(u"accountValue"_s)->parentWidget()),
              u"Connexion"_s);
    EXPECT_EQ(panel->findChild<QLabel *>(u"accountValue"_s)->text(), u"Grok Build"_s);
    EXPECT_EQ(panel->mainButton()->text(), u"Actualiser"_s);

    // Changed in the settings and not through the picker: the open panel must follow the settings
    // by itself.
    settings.selectProvider(AIProvider::antigravity);
    EXPECT_EQ(panel->mainButton()->text(), u"Continuer avec Google"_s);
}

TEST_F(AISettingsViewTest, ChatGPTPanelStates)
{
    // One stored vault and what the panel must make of it. The button title goes from connecting,
    // to allowing the plan, to refreshing the models, and the account picker appears from two
    // registrations on.
    struct Case
    {
        const char *what;
        QList<ChatGPTCredential> registrations;
        QString title;
        bool accountRow;
        QString plan; // empty: no plan row
        bool signOut;
        QStringList picker; // empty: no picker
    };
    const Case cases[] = {
        {"no account", {}, u"Continuer avec ChatGPT"_s, false, {}, false, {}},
        {"one account without plan permission",
         {registration(u"client-aaaaaa1"_s, false)},
         u"Autoriser mon abonnement"_s,
         true,
         u"Autorisation de l’abonnement nécessaire"_s,
         true,
         {}},
        {"two registrations",
         {registration(u"client-123456"_s, true),
          registration(u"client-abcdef"_s, true, std::nullopt)},
         u"Actualiser les modèles"_s,
         true,
         u"Abonnement ChatGPT activé"_s,
         true,
         {u"client-123456@example.test · 123456"_s, u"client-abcdef@example.test · abcdef"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the screen of the previous case down as well, so each case starts with its own
        // accounts and opens its own screen.
        makeAccounts(c.registrations);
        settings.selectProvider(AIProvider::chatgpt);
        AISettingsView &v = open();
        ASSERT_TRUE(waitUntil([&] { return !accounts->busy(); }));
        AIAccountSettingsPanel *panel = v.accountPanel();
        EXPECT_EQ(panel->mainButton()->text(), c.title);
        EXPECT_EQ(shown(panel->findChild<QWidget *>(u"accountValue"_s)->parentWidget()),
                  c.accountRow);
        QLabel *plan = panel->findChild<QLabel *>(u"planText"_s);
        EXPECT_EQ(shown(plan), !c.plan.isEmpty());
        if (!c.plan.isEmpty()) {
            EXPECT_EQ(plan->text(), c.plan);
        }
        EXPECT_TRUE(shown(panel->findChild<QPushButton *>(u"otherAccountButton"_s)));
        EXPECT_EQ(shown(panel->findChild<QPushButton *>(u"signOutButton"_s)), c.signOut);
        EXPECT_EQ(shown(panel->accountPicker()), !c.picker.isEmpty());
        if (!c.picker.isEmpty()) {
            // The text after the dot is the last six characters of the client ID, "123456" for
            // client-123456. It tells two registrations apart even when one has no e-mail address.
            EXPECT_EQ(entries(panel->accountPicker()), c.picker);
        }
    }
    // A registration without e-mail in the picker.
    ChatGPTCredential anonymous = registration(u"client-zzzzzz"_s, true);
    anonymous.email.reset();
    makeAccounts({registration(u"client-123456"_s, true), anonymous});
    AISettingsView &v = open();
    ASSERT_TRUE(waitUntil([&] { return !accounts->busy(); }));
    QComboBox *picker = v.accountPanel()->accountPicker();
    EXPECT_EQ(entries(picker).last(), u"Compte ChatGPT · zzzzzz"_s);

    // Choosing the other registration switches the account and loads its models.
    emit picker->activated(1);
    ASSERT_TRUE(waitUntil([&] { return !accounts->busy(); }));
    EXPECT_EQ(chatgpt->activeAccount()->id, u"client-zzzzzz"_s);
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_EQ(settings.configuration().model, u"gpt-5"_s);
}

TEST_F(AISettingsViewTest, VaultStorageErrorShowsWhenThereIsNoAccountMessage)
{
    // Set before the accounts are rebuilt, so that their very first read of the vault already
    // fails.
    vaultUnreadable = true;
    makeAccounts({});
    settings.selectProvider(AIProvider::chatgpt);
    AISettingsView &v = open();
    AIStatusLine *status = v.accountPanel()->status();
    EXPECT_TRUE(shown(status));
    EXPECT_EQ(status->text(), *chatgpt->storageError());
    EXPECT_FALSE(status->failure()) << "in the secondary colour unless an operation failed";
}

TEST_F(AISettingsViewTest, ScreenshotsWhenAsked)
{
    // Pictures are made on request. Two languages in two palettes give four rounds of two
    // pictures, with names such as ai-settings-key-fr-dark.png.
    const QByteArray folder = qgetenv("LUMETRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set LUMETRA_SCREENSHOT_DIR to keep pictures";
    auto *app = qobject_cast<QApplication *>(QApplication::instance());
    // An empty profile makes the editor show its example text in the pictures.
    settings.setTeacherProfile(QString());
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        // In force before the screens of this round are built, so their texts are made in this
        // language.
        L10n::Scope scope(language);
        for (const bool dark : {false, true}) {
            StudioStyle::applyPalette(*app, dark);
            const QString suffix = u'-' + language + (dark ? u"-dark"_s : u"-light"_s);
            settings.selectProvider(AIProvider::compatible);
            AISettingsView &v = open();
            failure = u"Le service ne répond pas."_s;
            QTest::keyClicks(v.keyField(), u"sk-test"_s);
            v.mainButton()->click();
            waitUntil([&] { return !v.setup().busy(); });
            child<QToolButton>("advancedDisclosure")->click();
            settle(30ms);
            v.grab().save(QString::fromLocal8Bit(folder) + u"/ai-settings-key"_s + suffix +
                          u".png"_s);
            failure.reset();
            settings.selectProvider(AIProvider::claude);
            // This replaces the screen that v refers to, so the second picture goes through view.
            open();
            view->accountPanel()->mainButton()->click();
            waitUntil([&] { return !accounts->busy(); });
            settle(30ms);
            view->grab().save(QString::fromLocal8Bit(folder) + u"/ai-settings-account"_s + suffix +
                              u".png"_s);
            // Undoes the connection, so that the next round starts from the same state as the
            // first.
            settings.enableClaude(false);
        }
    }
    // The palette belongs to the whole application and would otherwise stay dark for whatever runs
    // next in this process.
    StudioStyle::applyPalette(*app, false);
}

TEST_F(AISettingsViewTest, ScreenReadsInEnglish)
{
    // Has to come before open(), since the screen's texts are made as it is built. The heading
    // rows keep the positions they have in French.
    L10n::Scope english(u"en"_s);
    settings.selectProvider(AIProvider::compatible);
    AISettingsView &v = open();
    EXPECT_EQ(v.servicePicker()->itemText(0), u"With your account"_s);
    EXPECT_EQ(v.servicePicker()->itemText(5), u"On this computer"_s);
    EXPECT_EQ(v.servicePicker()->currentText(), u"Other compatible service"_s);
    EXPECT_EQ(formLabel(v.keyField()), u"API key (if needed)"_s);
    EXPECT_EQ(v.mainButton()->text(), u"Connect"_s);
    EXPECT_TRUE(v.profileSection()->editor()->placeholderText().startsWith(u"Example:\nI teach"_s));
    choose(AIProvider::grok);
    EXPECT_EQ(v.accountPanel()->mainButton()->text(), u"Continue with Grok"_s);
}

TEST_F(AISettingsViewTest, ReturnRunsTheMainButtonButNotInTheProfile)
{
    AISettingsView &v = open();
    // Lets the detection of the default local server finish, so that clearing the list below
    // leaves nothing behind that could be counted later.
    ASSERT_TRUE(waitUntil([&] { return !v.setup().busy(); }));
    choose(AIProvider::mistral);
    discoveries.clear();
    v.keyField()->setFocus();
    QTest::keyClick(v.keyField(), Qt::Key_Return);
    EXPECT_TRUE(discoveries.isEmpty()) << "the button is disabled without a key";
    QTest::keyClicks(v.keyField(), u"sk"_s);
    QTest::keyClick(v.keyField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !v.setup().busy(); }));
    EXPECT_EQ(discoveries, QStringList{u"mistral:https://api.mistral.ai/v1"_s});

    QPlainTextEdit *editor = v.profileSection()->editor();
    QTest::keyClicks(editor, u"a"_s);
    // In the profile, Return is a line break. The number of discoveries staying at 1 shows that it
    // did not reach the main button as well.
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, u"b"_s);
    EXPECT_EQ(settings.teacherProfile(), u"a\nb"_s);
    EXPECT_EQ(discoveries.size(), 1);

    settings.selectProvider(AIProvider::claude);
    claudeAccount = ClaudeCodeAccount{u"p@school.test"_s};
    // With an account service chosen, Return on the picker must run the panel's button instead of
    // the key setup's. claudeAccount is filled in beforehand, so there is an account to find.
    QTest::keyClick(v.servicePicker(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !accounts->busy(); }));
    EXPECT_TRUE(settings.claudeEnabled());
}
