// A window of this process on a file that another copy of the application, run as its own
// process, writes and renames meanwhile; real keys go into the window's focused field.
#include "model/L10n.h"
#include "model/ScenarioEdits.h"
#include "panels/views/ParametersView.h"
#include "shell/EditorWindow.h"
#include "style/GrowingTextEdit.h"
#include "support/TestAIServices.h"
#include "support/TestServices.h"
#include "support/editor/EditorDocuments.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

constexpr int renameDelayMs = 200;

class SharedFileWindowTest : public ::testing::Test
{
protected:
    SharedFileWindowTest()
    {
        writeFile(path(), planBytes());
        // Whatever question comes up is answered, so that none blocks the test, and noted.
        QObject::connect(&m_answerer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->isHidden())
                return;
            asked.append(box->text());
            const QList<QAbstractButton *> buttons = box->buttons();
            for (QAbstractButton *button : buttons) {
                if (button->text() == answer) {
                    button->click();
                    return;
                }
            }
            if (!buttons.isEmpty())
                buttons.last()->click();
        });
        m_answerer.start(10);
    }

    ~SharedFileWindowTest() override { closeWindow(); }

    void closeWindow()
    {
        if (window)
            window->closeForController();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QByteArray planBytes()
    {
        Scenario scenario = named(u"Plan"_s, 1);
        scenario = ScenarioEdits::setMeta(scenario, u"designers"_s, QString());
        return JSONValue(scenario.fields).toJson();
    }

    QString path() const { return m_dir.filePath(u"Plan.json"_s); }
    QStringList files() const
    {
        return QDir(m_dir.path()).entryList({u"*.json"_s}, QDir::Files, QDir::Name);
    }
    Scenario onDisk(const QString &name) const
    {
        return Scenario::decode(readFile(m_dir.filePath(name)));
    }

    // The window on the file, its "Concepteur(s)" field focused.
    GrowingTextEdit *openAndFocus()
    {
        EditorContext context = applicationContext(controller);
        context.renameDelayMs = renameDelayMs;
        EditorWindow::Hooks hooks;
        hooks.ai = &ai.ai;
        window = new EditorWindow(controller.open(path()), std::move(context), services.services,
                                  std::move(hooks));
        window->state().navigation().setPane(StudioPane::Settings);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        GrowingTextEdit *field = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            auto *view = window->findChild<ParametersView *>();
            field = view ? view->contextField(u"designers"_s) : nullptr;
            return field && field->isVisible();
        }));
        // The window lets go of the focus it was given on showing.
        QTest::qWait(EditorWindow::focusReleaseDelayMs * 2);
        if (field) {
            field->setFocus();
            EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_TRUE(window->state().typing());
        }
        return field;
    }

    void peer(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral(LUMETRA_FILE_PEER), arguments);
        ASSERT_TRUE(process.waitForFinished(20'000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // Keys typed one at a time, this process's events running between them as a person types.
    static void type(QWidget *field, const QString &text)
    {
        for (const QChar c : text) {
            QTest::keyClicks(field, QString(c));
            QTest::qWait(15);
        }
    }

    QString designers() const
    {
        return window->state().scenario().meta().value(u"designers"_s).toString();
    }

    QStringList asked;
    QString answer;
    QTemporaryDir m_dir;
    QTimer m_answerer;
    DocumentController controller;
    TestAIServices ai;
    TestServices services;
    QPointer<EditorWindow> window;
};

// Regression: the question about the other copy's version came up while the teacher typed and
// took the keys meant for the text; then "keep mine" wrote both texts run together.
TEST_F(SharedFileWindowTest, TheQuestionWaitsForTheFieldToBeLeftAndKeepsExactlyOneText)
{
    const struct
    {
        const char16_t *answer;
        const char16_t *kept;
    } cases[] = {{u"Garder ma version", u"Ana et Marc"},
                 {u"Reprendre la version du fichier", u"Bea"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.answer).toStdString());
        writeFile(path(), planBytes());
        asked.clear();
        answer = L10n::tr(QString::fromUtf16(c.answer));
        GrowingTextEdit *field = openAndFocus();
        ASSERT_TRUE(field);

        type(field, u"Ana "_s);
        peer({u"meta"_s, path(), u"designers"_s, u"Bea"_s});
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->state().hasDiskConflict(); }));
        // Typing goes on into the field, the question waiting.
        type(field, u"et Marc"_s);
        QTest::qWait(FileChangeWatch::settleDelayMs * 2);
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u" / "_s).toStdString();
        EXPECT_EQ(field->toPlainText(), u"Ana et Marc"_s);
        EXPECT_EQ(designers(), u"Ana et Marc"_s);
        EXPECT_EQ(onDisk(u"Plan.json"_s).meta().value(u"designers"_s), JSONValue(u"Bea"_s));

        // Leaving the field brings the question.
        field->clearFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->state().hasDiskConflict(); }));
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(designers(), QString::fromUtf16(c.kept));
        window->document()->flush();
        EXPECT_EQ(onDisk(u"Plan.json"_s).meta().value(u"designers"_s),
                  JSONValue(QString::fromUtf16(c.kept)));
        closeWindow();
    }
}

// Regression: the window merged the other copy's title, failed to rename the file that copy had
// already renamed, and its next save wrote the old name back.
TEST_F(SharedFileWindowTest, WhileTypingHereTheOtherCopysRenameIsFollowed)
{
    GrowingTextEdit *field = openAndFocus();
    ASSERT_TRUE(field);
    type(field, u"Ana"_s);
    peer({u"rename"_s, path(), u"Chimie"_s});
    type(field, u" et Marc"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->state().scenario().name() == u"Chimie"_s; }));
    // The window's own rename after the merged title has had its turn.
    QTest::qWait(renameDelayMs + FileChangeWatch::settleDelayMs * 3);
    window->document()->flush();

    EXPECT_EQ(files(), QStringList{u"Chimie.json"_s});
    EXPECT_EQ(window->state().file().currentFile(), m_dir.filePath(u"Chimie.json"_s));
    EXPECT_FALSE(window->state().message());
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u" / "_s).toStdString();
    EXPECT_EQ(field->toPlainText(), u"Ana et Marc"_s);
    EXPECT_EQ(onDisk(u"Chimie.json"_s).meta().value(u"designers"_s), JSONValue(u"Ana et Marc"_s));
    EXPECT_TRUE(window->windowTitle().contains(u"Chimie"_s)) << window->windowTitle().toStdString();
}

} // namespace
