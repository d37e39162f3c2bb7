/*
 * Drives the widgets of the library's organization views as a user would, through clicks, keys,
 * drops and accessible actions, and checks what they show, report and store. The small widgets
 * report through callbacks or signals, while the organization sheet and the sidebar read and write
 * an OrganizationStore directly. Tests of those two use StoreFixture, which gives each test a
 * store of its own in a temporary directory. The Screenshots test asserts nothing: it renders the
 * views to image files when an environment variable names a folder.
 */
#include "library/OrganizationError.h"
#include "library/views/FolderEditorSheet.h"
#include "library/views/FolderPillBadge.h"
#include "library/views/LibraryFilterBar.h"
#include "library/views/OrganizationSidebar.h"
#include "library/views/ScenarioOrganizationSheet.h"
#include "library/views/ScenarioTagChips.h"
#include "model/L10n.h"
#include "style/StudioStyle.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// GoogleTest builds a new fixture for each test, so folders and items made in one test are not
// seen by the next.
class StoreFixture : public ::testing::Test
{
protected:
    // Declared before the store because members are built in this order and destroyed in reverse:
    // the path exists when the store is made, and the directory is removed only after the store is
    // gone.
    QTemporaryDir m_dir;
    OrganizationStore m_store{m_dir.filePath(u"organization.json"_s)};
};

// Reads the labels in the order of the chips, so a comparison with a list checks order as well as
// content.
QStringList chipTexts(const ScenarioTagChips &chips)
{
    QStringList texts;
    for (QAbstractButton *chip : chips.chips())
        texts.append(chip->text());
    return texts;
}

} // namespace

TEST(FolderPillBadge, TapsOnlyWithAnAction)
{
    // The action passed at construction is what makes the badge tappable; the second badge below
    // gets none.
    ScenarioOrgFolder folder;
    folder.id = u"f"_s;
    folder.name = u"Sciences"_s;
    folder.color = FolderColor::Teal;
    int taps = 0;
    FolderPillBadge tappable(folder, [&] { ++taps; });
    // The badge is not in a layout and is not shown, so it is given its size by hand. The click
    // that follows aims at the centre of the widget.
    tappable.resize(tappable.sizeHint());
    QTest::mouseClick(&tappable, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(tappable.text(), u"Sciences"_s);

    FolderPillBadge still(folder);
    EXPECT_FALSE(still.isTappable());
    // Without an action the badge lets mouse events through to the widget beneath it, so a badge
    // placed on a row does not swallow the click meant for that row.
    EXPECT_TRUE(still.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(still.focusPolicy(), Qt::NoFocus);
}

TEST(ScenarioTagChips, ShowsTheFirstTagsMarksTheActiveOneAndCountsTheRest)
{
    QStringList tapped;
    // Six tags with a limit of 4 give four chips and "+2" for the rest. The active tag is given as
    // "  ECO " and must still mark "Éco", so it is matched by its folded form and not letter by
    // letter.
    ScenarioTagChips chips({u"Éco"_s, u"maths"_s, u"cycle 3"_s, u"arts"_s, u"sport"_s, u"eps"_s},
                           u"  ECO "_s, 4, [&](const QString &tag) { tapped.append(tag); });
    EXPECT_EQ(chipTexts(chips), (QStringList{u"Éco"_s, u"maths"_s, u"cycle 3"_s, u"arts"_s}));
    EXPECT_TRUE(chips.chips().at(0)->isChecked());
    EXPECT_FALSE(chips.chips().at(1)->isChecked());
    // The chips are not shown on screen, so isVisible would be false whatever the label's state.
    // isHidden tells whether the label itself was hidden.
    EXPECT_FALSE(chips.moreLabel()->isHidden());
    EXPECT_EQ(chips.moreLabel()->text(), u"+2"_s);

    // The click reports the tag as written on the chip and leaves the marking to whoever owns the
    // active tag.
    chips.chips().at(1)->click();
    EXPECT_EQ(tapped, QStringList{u"maths"_s});
    // The chip keeps showing the given state rather than toggling itself.
    EXPECT_FALSE(chips.chips().at(1)->isChecked());

    // Two tags fit within the limit of 4, so the label that counted the rest has to go.
    chips.setTags({u"a"_s, u"b"_s});
    EXPECT_EQ(chipTexts(chips), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_TRUE(chips.moreLabel()->isHidden());
}

TEST(LibraryFilterBar, ResetShowsWhileAFilterIsActiveAndKeepsTheSort)
{
    LibraryFilterBar bar;
    // A child of a window that is not shown is never visible, so without this the first check
    // would pass for the wrong reason and the later ones would fail.
    bar.show();
    EXPECT_FALSE(bar.resetButton()->isVisible());
    // Each row turns on one kind of filter alone, to prove that each is enough to bring up the
    // reset button. One bar serves all rows, so a filter left behind by a row would show in the
    // next.
    const struct
    {
        const char *name;
        std::function<void()> set;
    } cases[] = {
        {"period", [&] { bar.setDateFilter(LibraryDateFilter::Week); }},
        {"tag", [&] { bar.setTagFilter(u"maths"_s); }},
        {"external", [&] { bar.setHasExternalFilters(true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int resets = 0;
        // The bar only knows by a flag that filters outside it are active. The handler plays the
        // part of their owner and lowers the flag, which the hidden button checked at the end of
        // the row depends on.
        bar.onReset = [&] {
            ++resets;
            bar.setHasExternalFilters(false);
        };
        // The sort is not a filter: it is set away from a filter's reach before each row and must
        // read the same after the reset.
        bar.setSortOrder(LibrarySortOrder::Title);
        c.set();
        EXPECT_TRUE(bar.resetButton()->isVisible());
        bar.resetButton()->click();
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(bar.dateFilter(), LibraryDateFilter::All);
        EXPECT_EQ(bar.tagFilter(), std::nullopt);
        EXPECT_EQ(bar.sortOrder(), LibrarySortOrder::Title);
        EXPECT_FALSE(bar.resetButton()->isVisible());
    }
}

TEST(LibraryFilterBar, MenusSetTheFilters)
{
    LibraryFilterBar bar;
    bar.setAvailableTags({{u"maths"_s, 3}, {u"Arts & sciences"_s, 1}});
    std::optional<QString> seenTag;
    QObject::connect(&bar, &LibraryFilterBar::tagFilterChanged,
                     [&](const std::optional<QString> &tag) { seenTag = tag; });
    // The menu is read after setAvailableTags, since its entries come from the tags given there.
    const QList<QAction *> tagActions = bar.tagButton()->menu()->actions();
    // "All tags", a separator, then each tag with its count.
    ASSERT_EQ(tagActions.size(), 4);
    // Qt takes a single & in an action's text as the mark of a shortcut letter, so the one in the
    // tag is doubled to be shown.
    EXPECT_EQ(tagActions.at(3)->text(), u"Arts && sciences (1)"_s);
    // Index 2 is the first tag, after "All tags" and the separator. The signal carries the bare
    // tag, without the count, and the button shows it with a #.
    tagActions.at(2)->trigger();
    EXPECT_EQ(seenTag, u"maths"_s);
    EXPECT_EQ(bar.tagButton()->text(), u"#maths"_s);

    // The enum value serves as the index in the menu, here and for the sort below, so the entries
    // must stay in the order of their enums.
    bar.dateButton()->menu()->actions().at(int(LibraryDateFilter::Older))->trigger();
    EXPECT_EQ(bar.dateFilter(), LibraryDateFilter::Older);
    bar.sortButton()->menu()->actions().at(int(LibrarySortOrder::Oldest))->trigger();
    EXPECT_EQ(bar.sortOrder(), LibrarySortOrder::Oldest);
}

TEST(FolderEditorSheet, StartsFromTheFolderAndStaysOpenOnError)
{
    ScenarioOrgFolder folder;
    folder.id = u"f"_s;
    folder.name = u"Sciences"_s;
    folder.color = FolderColor::Rose;
    QStringList saved;
    bool refuse = true;
    // The save callback refuses a name by throwing. The flag is captured by reference, so the same
    // sheet can first be refused and then accepted.
    FolderEditorSheet sheet(folder, [&](const QString &name, FolderColor color) {
        if (refuse)
            throw OrganizationError(OrganizationError::Kind::DuplicateFolderName);
        saved.append(name + u'/' + folderColorName(color));
    });
    sheet.show();
    EXPECT_EQ(sheet.nameField()->text(), u"Sciences"_s);
    EXPECT_TRUE(sheet.colorButton(FolderColor::Rose)->isChecked());

    // Both fields are changed before the refused save, so the second save also proves that the
    // edits survived the error.
    sheet.nameField()->setText(u"Histoire"_s);
    sheet.colorButton(FolderColor::Green)->click();
    sheet.saveButton()->click();
    // The exception must end inside the sheet: it becomes a message in the sheet, which stays open
    // for another try.
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.error(), u"Un dossier porte déjà ce nom."_s);
    // The label is found by its object name, which therefore has to stay "folderError".
    EXPECT_TRUE(sheet.findChild<QLabel *>(u"folderError"_s)->isVisible());

    refuse = false;
    // Nothing is typed again. The saved entry is "Histoire/green", the values from before the
    // refusal, and only now does the sheet close as accepted.
    sheet.saveButton()->click();
    EXPECT_EQ(saved, QStringList{u"Histoire/green"_s});
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());

    // With no folder to edit the sheet starts blank in Slate. The empty callback is fine here
    // because this sheet is not saved.
    FolderEditorSheet fresh(std::nullopt, {});
    EXPECT_EQ(fresh.nameField()->text(), QString());
    EXPECT_EQ(fresh.color(), FolderColor::Slate);
}

TEST_F(StoreFixture, OrganizationSheetStartsFromTheFallbacksAndSavesUnderThePrimaryKey)
{
    // The folder without an account key is visible for any account asked for here; the one of
    // "other" must stay out of a sheet opened for "acct".
    const ScenarioOrgFolder sciences =
        m_store.createFolder(u"Sciences"_s, FolderColor::Teal, {}, false);
    m_store.createFolder(u"Autre compte"_s, FolderColor::Rose, u"other"_s, false);
    // The item is filed under its file key only. The sheet below has "sync:acct:1" as its primary
    // key and this key as a fallback, so what it shows at the start can only come from the
    // fallback.
    m_store.setOrganization({sciences.id, true, {u"énergie"_s}}, u"file:rel:A.json"_s, {});

    ScenarioOrganizationSheet sheet(m_store, {u"Séquence énergie"_s,
                                              u"sync:acct:1"_s,
                                              {u"file:rel:A.json"_s},
                                              u"acct"_s,
                                              {u"Energie"_s, u"cycle 4"_s, u"maths"_s}});
    sheet.show();
    EXPECT_TRUE(sheet.favoriteBox()->isChecked());
    EXPECT_EQ(sheet.folderBox()->currentText(), u"Sciences"_s);
    // "Aucun dossier" and the folders visible for the account.
    EXPECT_EQ(sheet.folderBox()->count(), 2);
    // The tag comes from the fallback entry. The suggestion "Energie" has the same folded form,
    // which is why only two of the three suggestions remain.
    EXPECT_EQ(chipTexts(*sheet.tagChips()), QStringList{u"énergie"_s});
    // A suggestion already carried is not offered again.
    EXPECT_EQ(chipTexts(*sheet.suggestionChips()), (QStringList{u"cycle 4"_s, u"maths"_s}));

    // Clicking a suggestion adds it to the tags; clicking a tag chip takes it away. The tags go
    // from "énergie" to "énergie, cycle 4" and then to "cycle 4".
    sheet.suggestionChips()->chips().at(0)->click();
    sheet.tagChips()->chips().at(0)->click();
    sheet.favoriteBox()->click();
    sheet.folderBox()->setCurrentIndex(0);
    // A combo box emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to complete the choice of "Aucun dossier".
    emit sheet.folderBox()->activated(0);
    // The text is left in the field without Return. Saving takes it as a tag all the same,
    // collapsed to "projet final".
    QTest::keyClicks(sheet.tagField(), u"  projet   final "_s);
    sheet.saveButton()->click();

    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // Saving moves the entry: the fallback key is gone and the primary key holds the whole result,
    // so the item does not end up with two entries.
    EXPECT_FALSE(m_store.archive().items.contains(u"file:rel:A.json"_s));
    EXPECT_EQ(m_store.organization(u"sync:acct:1"_s),
              (ItemOrganization{std::nullopt, false, {u"cycle 4"_s, u"projet final"_s}}));
}

TEST(FolderEditorSheet, ASwatchChosenThroughItsAccessibleActionsIsSaved)
{
    // This first sheet serves only to learn which actions a swatch offers to assistive tools.
    FolderEditorSheet names(std::nullopt, {});
    QAccessibleInterface *swatch =
        QAccessible::queryAccessibleInterface(names.colorButton(FolderColor::Teal));
    ASSERT_NE(swatch, nullptr);
    ASSERT_NE(swatch->actionInterface(), nullptr);
    QStringList actions;
    for (const QString &action : swatch->actionInterface()->actionNames()) {
        // Which of the two actions exists depends on how Qt describes the button, so those on
        // offer are collected and at least one is required. Others, such as moving the focus,
        // choose nothing.
        if (action == QAccessibleActionInterface::pressAction() ||
            action == QAccessibleActionInterface::toggleAction())
            actions << action;
    }
    ASSERT_FALSE(actions.isEmpty());
    for (const QString &action : actions) {
        SCOPED_TRACE(action.toStdString());
        std::optional<FolderColor> saved;
        // Each action gets a new sheet, so a color chosen by the action before it cannot make this
        // one pass.
        FolderEditorSheet sheet(std::nullopt,
                                [&](const QString &, FolderColor color) { saved = color; });
        sheet.nameField()->setText(u"Sciences"_s);
        QAccessible::queryAccessibleInterface(sheet.colorButton(FolderColor::Teal))
            ->actionInterface()
            ->doAction(action);
        // A press is an animated click that lands after a short delay.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.color() == FolderColor::Teal; }, 1000));
        // Saving right after the action could still send the starting color, hence the wait before
        // it.
        sheet.saveButton()->click();
        EXPECT_EQ(saved, FolderColor::Teal);
    }
}

TEST_F(StoreFixture, ReturnInTheTagFieldAddsTheTagAndPressesNoButton)
{
    ScenarioOrganizationSheet sheet(m_store, {u"S"_s, u"file:rel:B.json"_s, {}, {}, {}});
    sheet.show();
    // Key events and focus need an active window, so the test stops here if the window does not
    // become one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    sheet.tagField()->setFocus();
    QTest::keyClicks(sheet.tagField(), u"projet"_s);
    QTest::keyClick(sheet.tagField(), Qt::Key_Return);
    // Lets whatever the Return has queued run before the checks, so that a late button press would
    // be caught.
    QCoreApplication::processEvents();
    EXPECT_EQ(chipTexts(*sheet.tagChips()), QStringList{u"projet"_s});
    // In a dialog Return normally presses the default button. Here it must open no folder editor
    // and must not close the sheet either.
    for (const FolderEditorSheet *editor : sheet.findChildren<FolderEditorSheet *>())
        EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(StoreFixture, OrganizationSheetCancelKeepsTheStoreAndNewFolderIsChosen)
{
    m_store.createFolder(u"Sciences"_s, FolderColor::Teal, {}, false);
    {
        // The first sheet lives in a block of its own, so it is destroyed before the store is
        // checked and the second one is made.
        ScenarioOrganizationSheet sheet(m_store, {u"S"_s, u"file:rel:B.json"_s, {}, {}, {}});
        sheet.favoriteBox()->click();
        sheet.reject();
    }
    EXPECT_TRUE(m_store.archive().items.isEmpty());

    ScenarioOrganizationSheet sheet(m_store, {u"S"_s, u"file:rel:B.json"_s, {}, {}, {}});
    // The editor belongs to the sheet's flow for a new folder and saves into the same store. The
    // test gets it without a modal loop, so it can press the buttons itself.
    FolderEditorSheet *editor = sheet.makeFolderEditor();
    // Differs from the existing "Sciences" only in case, which is enough to count as a duplicate.
    editor->nameField()->setText(u"sciences"_s);
    editor->saveButton()->click();
    EXPECT_EQ(editor->error(), u"Un dossier porte déjà ce nom."_s);
    editor->nameField()->setText(u"Histoire"_s);
    editor->colorButton(FolderColor::Amber)->click();
    editor->saveButton()->click();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    // Accepting the editor also selects the new folder in the sheet, with no further choice by the
    // user.
    EXPECT_EQ(sheet.folderBox()->currentText(), u"Histoire"_s);
    sheet.saveButton()->click();
    // The item holds only the ID of its folder, so name and color are looked up through the store.
    // This also proves that the ID leads to a real folder.
    const std::optional<ScenarioOrgFolder> filed =
        m_store.folder(m_store.organization(u"file:rel:B.json"_s).folderID);
    ASSERT_TRUE(filed.has_value());
    EXPECT_EQ(filed->name, u"Histoire"_s);
    EXPECT_EQ(filed->color, FolderColor::Amber);
}

TEST_F(StoreFixture, SidebarRowsCountsAndSelection)
{
    // One folder without an account, one of the account shown and one of another: the last must
    // not appear among the rows.
    const ScenarioOrgFolder local = m_store.createFolder(u"Local"_s, FolderColor::Green, {}, false);
    const ScenarioOrgFolder mine =
        m_store.createFolder(u"Compte"_s, FolderColor::Purple, u"acct"_s, false);
    m_store.createFolder(u"Ailleurs"_s, FolderColor::Rose, u"other"_s, false);
    OrganizationSidebar sidebar(m_store);
    sidebar.setAccountKey(u"acct"_s);
    LibrarySidebarCounts counts;
    counts.all = 5;
    counts.favorites = 2;
    // Only one folder has a count. The other must show 0, as must the shared row, whose count is
    // left unset.
    counts.folders = {{local.id, 3}};
    sidebar.setCounts(counts);
    sidebar.setTags({{u"maths"_s, 2}});
    sidebar.show();

    QStringList rows;
    for (int i = 0; i < sidebar.list()->count(); ++i) {
        const QListWidgetItem *item = sidebar.list()->item(i);
        // The count is read from the item's data at UserRole + 2, and the text has none. Section
        // titles carry no count, so they end in a bare colon.
        rows.append(item->text() + u':' + item->data(Qt::UserRole + 2).toString());
    }
    EXPECT_EQ(rows, (QStringList{u"Tous les scénarios:5"_s, u"Favoris:2"_s, u"Partagés:0"_s,
                                 u"Dossiers:"_s, u"Compte:0"_s, u"Local:3"_s, u"Étiquettes:"_s,
                                 u"maths:2"_s}));
    // With nothing chosen yet, the row for all scenarios is the current one.
    EXPECT_EQ(sidebar.list()->currentItem(), sidebar.row(LibrarySidebarItem::all()));

    std::optional<LibrarySidebarItem> seen;
    QObject::connect(&sidebar, &OrganizationSidebar::selectionChanged,
                     [&](const std::optional<LibrarySidebarItem> &item) { seen = item; });
    QListWidgetItem *folderRow = sidebar.row(LibrarySidebarItem::folder(mine.id));
    ASSERT_NE(folderRow, nullptr);
    // The list takes mouse events through its viewport, and visualItemRect gives coordinates in
    // that viewport, so both must go together.
    QTest::mouseClick(sidebar.list()->viewport(), Qt::LeftButton, {},
                      sidebar.list()->visualItemRect(folderRow).center());
    EXPECT_EQ(seen, LibrarySidebarItem::folder(mine.id));
    // A section title is not a choice.
    QTest::mouseClick(sidebar.list()->viewport(), Qt::LeftButton, {},
                      sidebar.list()->visualItemRect(sidebar.list()->item(3)).center());
    // Item 3 is the "Dossiers" title. Clicking it must leave the folder chosen before, not clear
    // the selection.
    EXPECT_EQ(sidebar.selection(), LibrarySidebarItem::folder(mine.id));

    // The row stays selected across a change of the store.
    m_store.renameFolder(mine.id, u"Mon compte"_s, {});
    EXPECT_EQ(sidebar.list()->currentItem()->text(), u"Mon compte"_s);
    // A tag is selected by its folded form: "MATHS" finds the row "maths".
    sidebar.setSelection(LibrarySidebarItem::tag(u"MATHS"_s));
    EXPECT_EQ(sidebar.list()->currentItem()->text(), u"maths"_s);
}

TEST_F(StoreFixture, SidebarDropsKeysOntoFolderRows)
{
    const ScenarioOrgFolder folder = m_store.createFolder(u"Un"_s, FolderColor::Teal, {}, false);
    OrganizationSidebar sidebar(m_store);
    // The drops aim at the centre of a row, so the list needs a real size and a finished layout
    // before any position is asked for.
    sidebar.resize(260, 400);
    sidebar.show();
    QTest::qWait(20);
    QStringList dropped;
    QString droppedOn;
    bool accept = true;
    // The return value of the handler says whether the keys were filed. It is read from a variable
    // so that a later step can refuse.
    sidebar.onDropOntoFolder = [&](const QString &id, const QStringList &texts) {
        droppedOn = id;
        dropped = texts;
        return accept;
    };
    // Sends a whole drag to the centre of a row and returns whether the drop was accepted. The
    // keys travel one per line under the sidebar's own MIME type, or as plain text on request. The
    // events hold only a pointer to the data, so it must outlive all three.
    auto drop = [&](QListWidgetItem *row, bool asText = false) {
        QMimeData data;
        const QByteArray keys = "file:rel:A.json\nremote:acct:4";
        if (asText)
            data.setText(QString::fromUtf8(keys));
        else
            data.setData(QString::fromLatin1(OrganizationSidebar::itemKeysMime), keys);
        const QPoint at = sidebar.list()->visualItemRect(row).center();
        // Qt routes moves and drops to the widget that took the drag's entry.
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(sidebar.list()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(sidebar.list()->viewport(), &move);
        QDropEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(sidebar.list()->viewport(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(drop(sidebar.row(LibrarySidebarItem::folder(folder.id))));
    EXPECT_EQ(droppedOn, folder.id);
    EXPECT_EQ(dropped, (QStringList{u"file:rel:A.json"_s, u"remote:acct:4"_s}));
    // Text from another application files nothing.
    dropped.clear();
    EXPECT_FALSE(drop(sidebar.row(LibrarySidebarItem::folder(folder.id)), true));
    EXPECT_TRUE(dropped.isEmpty());
    // The handler is still called and records the keys, but its refusal must reach the drop event,
    // so the source of the drag learns that nothing was moved.
    accept = false;
    EXPECT_FALSE(drop(sidebar.row(LibrarySidebarItem::folder(folder.id))));
    // The refused drop above has filled the list, so it is emptied before the check that a row
    // which is no folder does not call the handler at all.
    dropped.clear();
    EXPECT_FALSE(drop(sidebar.row(LibrarySidebarItem::favorites())));
    EXPECT_TRUE(dropped.isEmpty());
}

TEST_F(StoreFixture, SidebarFolderMenu)
{
    const ScenarioOrgFolder folder = m_store.createFolder(u"Un"_s, FolderColor::Teal, {}, false);
    OrganizationSidebar sidebar(m_store);
    std::optional<QString> renamed;
    std::optional<QString> deleted;
    int created = 0;
    // Renaming and deleting are left to the owner of the sidebar; the menu only passes on the
    // folder. Triggering delete here removes nothing, so the folder can still be recolored below.
    sidebar.onRenameFolder = [&](const ScenarioOrgFolder &f) { renamed = f.id; };
    sidebar.onDeleteFolder = [&](const ScenarioOrgFolder &f) { deleted = f.id; };
    sidebar.onCreateFolder = [&] { ++created; };

    QMenu *menu = sidebar.folderMenu(folder.id);
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions.at(0)->text(), u"Renommer…"_s);
    EXPECT_EQ(actions.at(3)->text(), u"Supprimer le dossier…"_s);
    actions.at(0)->trigger();
    actions.at(3)->trigger();
    EXPECT_EQ(renamed, folder.id);
    EXPECT_EQ(deleted, folder.id);
    // The second entry opens the color submenu, with one action per color in the order of
    // FolderColor. The enum value is used as the index, so the two orders must match.
    const QList<QAction *> colors = actions.at(1)->menu()->actions();
    ASSERT_EQ(colors.size(), 7);
    EXPECT_TRUE(colors.at(int(FolderColor::Teal))->isChecked());
    // Unlike rename and delete, a color goes straight to the store without a callback.
    colors.at(int(FolderColor::Purple))->trigger();
    EXPECT_EQ(m_store.folder(folder.id)->color, FolderColor::Purple);

    sidebar.newFolderButton()->click();
    EXPECT_EQ(created, 1);
    // An ID that names no folder gives no menu, so a caller has to check for null.
    EXPECT_EQ(sidebar.folderMenu(u"missing"_s), nullptr);
}

// Pictures for a look by eye: LUMETRA_SCREENSHOT_DIR=/tmp/shots test_library_views
TEST_F(StoreFixture, Screenshots)
{
    const QString folder = qEnvironmentVariable("LUMETRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "LUMETRA_SCREENSHOT_DIR not set";
    const ScenarioOrgFolder sciences =
        m_store.createFolder(u"Sciences"_s, FolderColor::Teal, {}, false);
    m_store.createFolder(u"Projets de fin d’année"_s, FolderColor::Amber, {}, false);
    m_store.createFolder(u"Histoire-géo"_s, FolderColor::Rose, {}, false);
    m_store.setOrganization({sciences.id, true, {u"énergie"_s, u"cycle 4"_s}}, u"a"_s, {});
    m_store.setOrganization({std::nullopt, false, {u"maths"_s, u"cycle 4"_s}}, u"b"_s, {});
    // One pass per palette. The widgets are built inside the loop, after the palette is set, so no
    // widget carries over from light to dark.
    for (const bool dark : {false, true}) {
        StudioStyle::applyPalette(*qApp, dark);
        const QString suffix = dark ? u"-dark.png"_s : u"-light.png"_s;
        ScenarioOrganizationSheet sheet(
            m_store, {u"Séquence sur l’énergie"_s, u"a"_s, {}, {}, {u"cycle 4"_s, u"maths"_s}});
        sheet.show();
        // Takes the larger of each dimension: at least 480 wide, and as high as the content asks
        // for.
        sheet.resize(sheet.sizeHint().expandedTo(QSize(480, 0)));
        // Gives the window time to lay itself out and paint before it is grabbed; the other views
        // below wait for the same reason.
        QTest::qWait(50);
        sheet.grab().save(folder + u"/organization-sheet"_s + suffix);

        OrganizationSidebar sidebar(m_store);
        LibrarySidebarCounts counts;
        counts.all = 12;
        counts.favorites = 3;
        counts.shared = 1;
        counts.folders = {{sciences.id, 4}};
        sidebar.setCounts(counts);
        sidebar.setTags(m_store.allArchiveTags());
        sidebar.setSelection(LibrarySidebarItem::folder(sciences.id));
        sidebar.resize(240, 420);
        sidebar.show();
        QTest::qWait(50);
        sidebar.grab().save(folder + u"/organization-sidebar"_s + suffix);

        LibraryFilterBar bar;
        bar.setAvailableTags(m_store.allArchiveTags());
        bar.setDateFilter(LibraryDateFilter::Month);
        bar.resize(560, 40);
        bar.show();
        QTest::qWait(50);
        bar.grab().save(folder + u"/filter-bar"_s + suffix);

        // The callback is empty because the editor is only pictured, not saved.
        FolderEditorSheet editor(*m_store.folder(sciences.id), {});
        editor.show();
        QTest::qWait(50);
        editor.grab().save(folder + u"/folder-editor"_s + suffix);
    }
    // The application object is shared by the tests of this program, so the light palette is put
    // back for those that follow.
    StudioStyle::applyPalette(*qApp, false);
}

TEST_F(StoreFixture, ShownInEnglishThroughTheStringTable)
{
    // Declared before the widgets, so that English is in force while they build their texts and
    // until they are destroyed.
    L10n::Scope english(u"en"_s);
    ScenarioOrganizationSheet sheet(m_store, {u"S"_s, u"k"_s, {}, {}, {}});
    EXPECT_EQ(sheet.windowTitle(), u"Organize"_s);
    EXPECT_EQ(sheet.favoriteBox()->text(), u"Add to favorites"_s);
    OrganizationSidebar sidebar(m_store);
    EXPECT_EQ(sidebar.list()->item(0)->text(), u"All scenarios"_s);
    EXPECT_EQ(sidebar.newFolderButton()->text(), u"New folder"_s);
}
