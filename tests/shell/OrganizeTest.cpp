/*
 * Checks how an editor window files its scenario in the organization store: when the command is
 * offered, what its sheet saves or leaves alone, and how an entry moves when the file is renamed.
 * The fixture remembers a temporary save folder, opens windows over one controller and one store,
 * and tracks them for teardown. Entries are keyed by the file's place in that folder, so the
 * folder has to be remembered before a file is opened. The sheet blocks its caller, so its steps
 * are scheduled before the command that opens it.
 */
#include "editor/DocumentController.h"
#include "editor/ScenarioRules.h"
#include "library/OrganizationStore.h"
#include "library/views/ScenarioOrganizationSheet.h"
#include "model/ScenarioFolder.h"
#include "shell/EditorWindow.h"
#include "support/TestServices.h"
#include "support/editor/EditorDocuments.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

class OrganizeTest : public ::testing::Test
{
protected:
    OrganizeTest()
    {
        m_folder = m_dir.filePath(u"Scénarios"_s);
        QDir().mkpath(m_folder);
        // Files inside this folder get keys relative to it: Plan énergie.json becomes
        // file:rel:Plan énergie.json, whatever the temporary path is.
        ScenarioFolder::remember(m_folder);
    }
    // Closes the windows while the controller and services they use are still alive, skipping
    // those already deleted. The setting outlasts the fixture and is removed so that later tests
    // do not inherit a deleted folder.
    ~OrganizeTest() override
    {
        for (const QPointer<EditorWindow> &window : m_windows) {
            if (window)
                window->closeForController();
        }
        QApplication::processEvents();
        QSettings().remove(QString::fromUtf16(ScenarioFolder::kSettingKey));
    }
    EditorWindow *openWindow(OpenDocument *document)
    {
        EditorContext context;
        context.controller = &controller;
        context.merge = &ScenarioRules::undoMerge;
        context.sameContent = &ScenarioRules::sameContent;
        // Kept short so that the test of renaming does not have to wait long for the file to
        // follow its title.
        context.renameDelayMs = 40;
        auto *window = new EditorWindow(document, std::move(context), m_services.services, {});
        m_windows.append(window);
        return window;
    }
    EditorWindow *openFile(const QString &name, const Scenario &scenario)
    {
        const QString path = QDir(m_folder).filePath(name);
        test::writeFile(path, JSONValue(scenario.fields).toJson());
        return openWindow(controller.open(path));
    }
    // Runs `body` on the sheet once it is on screen; the sheet is modal, so this polls.
    void onSheet(const std::function<void(ScenarioOrganizationSheet &)> &body)
    {
        auto *poll = new QTimer();
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [poll, body, tries = 0]() mutable {
            auto *sheet =
                qobject_cast<ScenarioOrganizationSheet *>(QApplication::activeModalWidget());
            // Gives up at the 300th tick, about three seconds at 10 ms each, and falls through so
            // that the ASSERT reports the missing sheet.
            if (!sheet && ++tries < 300)
                return;
            // Stopped before the body runs, since a nested event loop inside it could otherwise
            // fire the timer again and run the steps twice.
            poll->stop();
            poll->deleteLater();
            ASSERT_NE(sheet, nullptr);
            body(*sheet);
        });
        poll->start();
    }

    QTemporaryDir m_dir;
    QString m_folder;
    test::TestServices m_services;
    // Refers into the services, so it must be declared after them.
    OrganizationStore &store = m_services.organization;
    DocumentController controller;
    QList<QPointer<EditorWindow>> m_windows;
};

} // namespace

// A document without a file has no keys, and the command is hidden for it. Once there is a file,
// what the sheet saves must appear under the primary key.
TEST_F(OrganizeTest, ClasserIsOfferedOnlyWithKeysAndSavesUnderTheFileKey)
{
    EditorWindow *untitled = openWindow(
        controller.openUntitled(ScenarioDocument(test::named(u"Sans fichier"_s), true, false)));
    EXPECT_FALSE(untitled->currentOrgKeys().has_value());
    EXPECT_FALSE(untitled->action(EditorCommand::Organize)->isVisible());

    EditorWindow *window = openFile(u"Plan énergie.json"_s, test::named(u"Plan énergie"_s));
    window->show();
    const auto keys = window->currentOrgKeys();
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(keys->primary, u"file:rel:Plan énergie.json"_s);
    EXPECT_TRUE(keys->fallbacks.isEmpty());
    QAction *organize = window->action(EditorCommand::Organize);
    EXPECT_TRUE(organize->isVisible());
    EXPECT_TRUE(organize->isEnabled());
    EXPECT_EQ(organize->property("favorite"), QVariant(false));

    onSheet([](ScenarioOrganizationSheet &sheet) {
        sheet.favoriteBox()->click();
        sheet.tagField()->setText(u"énergie"_s);
        sheet.saveButton()->click();
    });
    organize->trigger();
    // Looks the entry up in the archive itself, so the wait ends when something has been stored
    // under this key and not on a default value.
    ASSERT_TRUE(test::waitUntil([&] { return store.archive().items.contains(keys->primary); }));
    EXPECT_EQ(store.organization(keys->primary),
              (ItemOrganization{std::nullopt, true, {u"énergie"_s}}));
    // The button follows the store: a favourite shows the filled star.
    EXPECT_EQ(organize->property("favorite"), QVariant(true));

    // The menu command opens the same sheet; cancelling keeps the entry.
    bool shown = false;
    onSheet([&](ScenarioOrganizationSheet &sheet) {
        shown = true;
        sheet.favoriteBox()->click();
        sheet.reject();
    });
    window->state().actions().organize();
    // Both conditions are needed: with no modal widget alone the wait could end before the sheet
    // opens, and with shown alone while it is still closing.
    ASSERT_TRUE(test::waitUntil([&] { return shown && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(store.organization(keys->primary).isFavorite);
}

// Stores the entry under the old key before the file is opened. Changing the title then renames
// the file after the delay, and the entry must move to the new key.
TEST_F(OrganizeTest, TheEntryFollowsTheFileWhenItIsRenamedAfterItsTitle)
{
    store.setOrganization({std::nullopt, true, {u"chimie"_s}}, u"file:rel:Chimie.json"_s, {});
    EditorWindow *window = openFile(u"Chimie.json"_s, test::named(u"Chimie"_s));
    window->show();
    window->state().appeared();
    window->state().binding().replace(test::named(u"Chimie organique"_s));
    ASSERT_TRUE(test::waitUntil(
        [&] { return store.archive().items.contains(u"file:rel:Chimie organique.json"_s); }));
    // The old key has to be gone, so the entry was moved and not copied.
    EXPECT_FALSE(store.archive().items.contains(u"file:rel:Chimie.json"_s));
    EXPECT_EQ(window->currentOrgKeys()->primary, u"file:rel:Chimie organique.json"_s);
    EXPECT_EQ(window->action(EditorCommand::Organize)->property("favorite"), QVariant(true));
}
