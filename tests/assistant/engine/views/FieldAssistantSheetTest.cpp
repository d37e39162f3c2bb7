/*
 * Drives the sheet that proposes text for one field, with the model replaced by a script the test
 * answers by hand. A click or Return reaches the scripted generate function, which records the
 * request and suspends; the test then answers or cancels it and reads the widgets. The sheet reads
 * and writes a plain string through two closures, so what was applied is easy to check. Further
 * tests cover how the button's static helpers turn ids and variants into a context and a purpose,
 * and one can save pictures.
 */
#include "assistant/engine/views/FieldAssistantSheet.h"

#include "ai/accounts/AISettingsStore.h"
#include "assistant/engine/views/FieldAIButton.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "style/StudioField.h"
#include "style/StudioStyle.h"
#include "support/AssistantTestStores.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// The model as a script: each request waits until the test answers it or it is cancelled.
struct ScriptedGenerate
{
    // requests and cancelled grow together, one entry per call, and a call's place in them is its
    // index; replies is keyed by the same index.
    QList<FieldAIRequest> requests;
    QList<bool> cancelled;
    QHash<qsizetype, QString> replies;
    // Shared by the waiting calls. Each looks for its own reply on waking, so a wake meant for
    // another call just sends it back to waiting.
    QTimer wake;

    ScriptedGenerate() { wake.setSingleShot(true); }

    FieldAssistantModel::Generate generate()
    {
        return [this](FieldAIRequest request, AIConfiguration, QString,
                      CancelToken *cancel) -> QCoro::Task<QString> {
            const qsizetype index = requests.size();
            requests.append(request);
            cancelled.append(false);
            // The token is not owned here and may be destroyed while the call is suspended; the
            // guarded pointer then reads null, which the loop treats as a cancellation.
            QPointer<CancelToken> token(cancel);
            // The slot only sets the flag and starts the timer, so the coroutine resumes from the
            // event loop and not inside the token's signal.
            QObject::connect(cancel, &CancelToken::cancelled, &wake, [this, index] {
                cancelled[index] = true;
                wake.start(0);
            });
            for (;;) {
                // The reply is looked up before the token, so one already stored is returned even
                // if the call was cancelled since.
                if (replies.contains(index))
                    co_return replies.take(index);
                if (!token || token->isCancelled())
                    throw CancellationError();
                co_await qCoro(&wake, &QTimer::timeout);
            }
        };
    }
    // Answers the latest request: with three recorded, the reply is stored under 2. A request must
    // exist, or the reply lands under -1, which no call looks up. The text is pasted into the JSON
    // unescaped, so it must hold no quotes or backslashes.
    void answer(const QString &text)
    {
        replies.insert(requests.size() - 1, u"{\"text\": \""_s + text + u"\"}"_s);
        wake.start(0);
    }
};

// A shown sheet over a plain string. script and field are declared before sheet because its
// closures point at them: members are destroyed in reverse order, so the sheet goes first.
struct Sheet : test::AssistantTestStores
{
    explicit Sheet(const QString &initial = {})
        : field(initial)
    {
        FieldAssistantSheet::Options options;
        options.generate = script.generate();
        sheet = std::make_unique<FieldAssistantSheet>(
            u"Consignes pour les élèves"_s,
            FieldText{[this] { return field; }, [this](const QString &text) { field = text; }},
            FieldAIPurpose::instructions, FieldAIContext{}, services(), options);
        sheet->show();
    }

    ScriptedGenerate script;
    QString field;
    std::unique_ptr<FieldAssistantSheet> sheet;
};

} // namespace

TEST(FieldAssistantSheet, GeneratesIntoAnEmptyFieldAndInsertsTheTrimmedProposal)
{
    Sheet s;
    EXPECT_EQ(s.sheet->serviceLine()->text(), u"Ollama · llama3"_s);
    EXPECT_EQ(s.sheet->privacyLabel()->text(),
              u"Texte et contexte pédagogique · traités sur cet ordinateur."_s);
    EXPECT_EQ(s.sheet->instructionField()->placeholderText(), u"Que devront faire les élèves ?"_s);
    EXPECT_EQ(s.sheet->applyButton()->text(), u"Insérer"_s);
    for (QPushButton *rework : s.sheet->reworkButtons())
        EXPECT_FALSE(rework->isVisibleTo(s.sheet.get()));
    EXPECT_FALSE(s.sheet->generateButton()->isEnabled());

    // A bare Return in an empty instruction starts nothing and breaks no line.
    QTest::keyClick(s.sheet->instructionField(), Qt::Key_Return);
    EXPECT_TRUE(s.script.requests.isEmpty());
    EXPECT_EQ(s.sheet->instructionField()->toPlainText(), QString());

    QTest::keyClicks(s.sheet->instructionField(), u"Observer une feuille"_s);
    ASSERT_TRUE(s.sheet->generateButton()->isEnabled());
    QTest::keyClick(s.sheet->instructionField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.script.requests.isEmpty(); }));
    EXPECT_EQ(s.script.requests[0].instruction, u"Observer une feuille"_s);
    EXPECT_TRUE(s.sheet->progressRow()->isVisibleTo(s.sheet.get()));
    EXPECT_FALSE(s.sheet->applyButton()->isEnabled());

    s.script.answer(u"  Observez la feuille.  "_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.sheet->model().busy(); }));
    EXPECT_TRUE(s.sheet->proposalArea()->isVisibleTo(s.sheet.get()));
    ASSERT_TRUE(s.sheet->applyButton()->isEnabled());
    s.sheet->applyButton()->click();
    EXPECT_EQ(s.field, u"Observez la feuille."_s);
    EXPECT_EQ(s.sheet->result(), QDialog::Accepted);
}

TEST(FieldAssistantSheet, ReworksReplaceAnEditedProposalUnlessTheFieldChanged)
{
    Sheet s(u"Lisez le texte"_s);
    EXPECT_EQ(s.sheet->applyButton()->text(), u"Remplacer"_s);
    ASSERT_EQ(s.sheet->reworkButtons().size(), 3);
    s.sheet->reworkButtons()[1]->click(); // "Raccourcir" needs no instruction
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.script.requests.isEmpty(); }));
    EXPECT_EQ(s.script.requests[0].action, FieldAIAction::shorten);
    EXPECT_EQ(s.script.requests[0].original, u"Lisez le texte"_s);
    s.script.answer(u"Lisez."_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.sheet->model().busy(); }));

    // Edited down to blanks, it cannot be applied; edited to a text, the edit is applied.
    s.sheet->proposalField()->setText(u"   "_s);
    emit s.sheet->proposalField()->textEdited(u"   "_s);
    EXPECT_FALSE(s.sheet->applyButton()->isEnabled());
    // Only the signal carries this text; the field itself was last set to blanks. What is applied
    // at the end is this text trimmed, so the sheet takes an edit from the signal's argument.
    emit s.sheet->proposalField()->textEdited(u" Lisez en silence. "_s);
    EXPECT_TRUE(s.sheet->applyButton()->isEnabled());

    // The field changed behind the sheet: the proposal stays, applying is refused.
    s.field = u"Lisez le texte à voix haute"_s;
    s.sheet->fieldChanged();
    EXPECT_TRUE(s.sheet->staleNote()->isVisibleTo(s.sheet.get()));
    EXPECT_TRUE(s.sheet->proposalArea()->isVisibleTo(s.sheet.get()));
    EXPECT_FALSE(s.sheet->applyButton()->isEnabled());
    // Qt ignores click() on a disabled button, so the field must keep its new text.
    s.sheet->applyButton()->click();
    EXPECT_EQ(s.field, u"Lisez le texte à voix haute"_s);

    // Putting the original text back lifts the refusal: the sheet compares contents and does not
    // remember that a change happened. A plain string sends no notice, hence the call to
    // fieldChanged() after each write.
    s.field = u"Lisez le texte"_s;
    s.sheet->fieldChanged();
    s.sheet->applyButton()->click();
    EXPECT_EQ(s.field, u"Lisez en silence."_s);
}

TEST(FieldAssistantSheet, TypingOrChangingTheModelDropsTheRequestAndItsProposal)
{
    Sheet s(u"Texte"_s);
    s.sheet->reworkButtons()[0]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.script.requests.isEmpty(); }));
    s.store.selectModel(u"mistral"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.script.cancelled[0]; }));
    EXPECT_FALSE(s.sheet->model().busy());
    EXPECT_FALSE(s.sheet->progressRow()->isVisibleTo(s.sheet.get()));

    s.sheet->reworkButtons()[0]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.script.requests.size() == 2; }));
    // answer() goes to the latest request, here index 1; the cancelled one at 0 gets nothing.
    s.script.answer(u"Texte reformulé"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.sheet->model().busy(); }));
    ASSERT_TRUE(s.sheet->proposalArea()->isVisibleTo(s.sheet.get()));
    QTest::keyClicks(s.sheet->instructionField(), u"x"_s);
    EXPECT_FALSE(s.sheet->proposalArea()->isVisibleTo(s.sheet.get()));

    // Closing while a request runs cancels it.
    s.sheet->reworkButtons()[0]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.script.requests.size() == 3; }));
    s.sheet->cancelButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.script.cancelled[2]; }));
    EXPECT_EQ(s.field, u"Texte"_s);
}

TEST(FieldAssistantSheet, NotReadyOffersTheSettingsAndDisablesEveryAction)
{
    Sheet s(u"Texte"_s);
    s.store.selectModel(QString());
    EXPECT_FALSE(s.sheet->ready());
    EXPECT_TRUE(s.sheet->notReadyRow()->isVisibleTo(s.sheet.get()));
    EXPECT_FALSE(s.sheet->serviceLine()->isVisibleTo(s.sheet.get()));
    for (QPushButton *rework : s.sheet->reworkButtons())
        EXPECT_FALSE(rework->isEnabled());
    // Called directly, past the disabled buttons, to check that request() itself refuses.
    s.sheet->request(FieldAIAction::rephrase);
    EXPECT_TRUE(s.script.requests.isEmpty());
}

TEST(FieldAIButton, FindsTheActivityOnlyInsideTheMomentNamed)
{
    const Scenario scenario(JSONObject{
        {u"sessions"_s,
         JSONArray{JSONObject{{u"id"_s, u"M1"_s},
                              {u"activities"_s, JSONArray{JSONObject{{u"id"_s, u"A1"_s}}}}},
                   JSONObject{{u"id"_s, u"M2"_s},
                              {u"activities"_s, JSONArray{JSONObject{{u"id"_s, u"A2"_s}}}}}}}});
    struct Case
    {
        const char *name;
        std::optional<QString> moment;
        std::optional<QString> activity;
        std::optional<QString> foundMoment;
        std::optional<QString> foundActivity;
    };
    // An activity is looked up only in the moment that was found. For M1 with A2 the moment comes
    // back without an activity, though A2 exists in M2; with an unknown or absent moment, A1 is
    // not found either.
    const Case cases[] = {
        {"both found", u"M1"_s, u"A1"_s, u"M1"_s, u"A1"_s},
        {"activity of another moment", u"M1"_s, u"A2"_s, u"M1"_s, std::nullopt},
        {"unknown moment", u"M9"_s, u"A1"_s, std::nullopt, std::nullopt},
        {"no moment id", std::nullopt, u"A1"_s, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FieldAIContext context = FieldAIButton::context({scenario, c.moment, c.activity});
        EXPECT_EQ(context.moment ? std::optional(context.moment->id()) : std::nullopt,
                  c.foundMoment);
        EXPECT_EQ(context.activity ? std::optional(context.activity->id()) : std::nullopt,
                  c.foundActivity);
    }
    // Without a scenario the ids lead nowhere, and the context equals a default one.
    EXPECT_EQ(FieldAIButton::context({std::nullopt, u"M1"_s, u"A1"_s}), FieldAIContext{});
}

TEST(FieldAIButton, ReadsThePurposeTheFieldHandsItsEditor)
{
    EXPECT_EQ(FieldAIButton::purpose(u"instructions"_s), FieldAIPurpose::instructions);
    EXPECT_EQ(FieldAIButton::purpose(u"objectives"_s), FieldAIPurpose::objectives);
    EXPECT_EQ(FieldAIButton::purpose(u"activityDescription"_s),
              FieldAIPurpose::activityDescription);
    // An outcome comes as a map, since it carries a category and a verb besides its name; the
    // purposes above are bare strings.
    const auto outcome = FieldAIButton::purpose(QVariantMap{
        {u"purpose"_s, u"outcome"_s}, {u"category"_s, u"Analyser"_s}, {u"verb"_s, u"comparer"_s}});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->value(), FieldAIPurpose::outcome);
    EXPECT_EQ(outcome->verb(), u"comparer"_s);
    // An unknown name and an empty variant both give no purpose, not a default one.
    EXPECT_FALSE(FieldAIButton::purpose(u"titre"_s));
    EXPECT_FALSE(FieldAIButton::purpose(QVariant()));
}

TEST(FieldAssistantSheet, ScreenshotsWhenAsked)
{
    const QByteArray folder = qgetenv("LUMETRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set LUMETRA_SCREENSHOT_DIR to keep pictures";
    auto *app = qobject_cast<QApplication *>(QApplication::instance());
    for (const bool dark : {false, true}) {
        // The palette belongs to the application, so it is set before the sheet is built, and the
        // light one is put back after the loop for the tests that follow.
        StudioStyle::applyPalette(*app, dark);
        Sheet s(u"Observez la feuille au microscope et notez ce que vous voyez."_s);
        s.sheet->instructionField()->setPlainText(u"Ajoute une étape de dessin"_s);
        s.sheet->generateButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s.script.requests.isEmpty(); }));
        s.script.answer(u"Observez la feuille au microscope, dessinez ce que vous voyez, puis "
                        u"légendez votre dessin."_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !s.sheet->model().busy(); }));
        // Gives the event loop a turn to carry out pending layout before the sheet is measured and
        // grabbed.
        QTest::qWait(1);
        s.sheet->adjustSize();
        s.sheet->grab().save(QString::fromLocal8Bit(folder) + u"/field-sheet"_s +
                             (dark ? u"-dark.png"_s : u"-light.png"_s));
    }
    StudioStyle::applyPalette(*app, false);
}
