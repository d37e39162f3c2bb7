/*
 * Covers the smaller parts of the welcome area: the drawn illustration, the rule that a dialog
 * opens without a focused field, the Help menu with its update command, and the English texts. The
 * illustration is judged by sampling pixels, the menu by triggering its actions and watching the
 * HelpCenter and the ids passed to the callback. Menu entries are found by text, shortcut or
 * object name.
 */
#include "model/L10n.h"
#include "style/StudioStyle.h"
#include "welcome/AppUpdater.h"
#include "welcome/HelpCenter.h"
#include "welcome/views/HelpCommands.h"
#include "welcome/views/InitialFocusReset.h"
#include "welcome/views/WelcomeIllustration.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

QAction *item(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Leaves the chosen palette in force for the whole application, so the caller has to set the light
// one again. grab() renders the widget without showing it.
QImage draw(bool dark)
{
    StudioStyle::applyPalette(*qApp, dark);
    WelcomeIllustration illustration;
    illustration.resize(illustration.sizeHint());
    return illustration.grab().toImage();
}

} // namespace

TEST(WelcomeIllustration, DrawsTheLearningTypesInBothAppearances)
{
    const QImage light = draw(false);
    const QImage dark = draw(true);
    StudioStyle::applyPalette(*qApp, false);
    for (const QImage &image : {light, dark}) {
        // The timeline band holds the colour of every learning type drawn.
        QSet<QRgb> colours;
        // Samples one row at 86 % of the height, rounded down: a height of 110 gives row 94.
        const int y = int(image.height() * 0.86);
        // The mask drops the alpha byte, so that the pixels compare equal to plain RGB values.
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xffffff);
        for (const char16_t *type : {u"read", u"investigate", u"produce"})
            EXPECT_TRUE(colours.contains(StudioStyle::hex(QString::fromUtf16(type))))
                << QString::fromUtf16(type).toStdString();
    }
    // The board's surface follows the appearance.
    const QPoint inside(light.width() / 2, light.height() / 5);
    // Asks for a clear difference in brightness: 240 against 30 passes, 90 against 30 doesn't,
    // since 90 > 90 is false. The same point is read in both images, which relies on their having
    // equal sizes.
    EXPECT_GT(qGray(light.pixel(inside)), qGray(dark.pixel(inside)) + 60);
}

TEST(InitialFocusReset, OpensWithNoFieldFocusedButKeepsATypedOne)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *field = new QLineEdit(&dialog);
    layout->addWidget(field);
    InitialFocusReset::install(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Lets queued events run first, so that the focus is checked after the dialog has settled.
    QApplication::processEvents();
    EXPECT_NE(dialog.focusWidget(), field);

    field->setFocus();
    QTest::keyClicks(field, u"abc"_s);
    // Typing sets the modified flag, whereas setText would clear it. The next activation must
    // leave such a field focused, so that the user isn't interrupted while writing.
    ASSERT_TRUE(field->isModified());
    QApplication::sendEvent(&dialog, new QEvent(QEvent::WindowActivate));
    QApplication::processEvents();
    EXPECT_EQ(dialog.focusWidget(), field);
}

TEST(HelpCommands, MenuOpensTopicsLicenceAndFollowsTheUpdater)
{
    QStringList opened;
    QMenuBar bar;
    HelpCenter help;
    QMenu *menu = HelpCommands::install(&bar, help, [&](const QString &id) { opened.append(id); });
    // Two menus are built for comparison: this updater has an empty feed address, the second one
    // has an address.
    AppUpdater without{QUrl(), u"0.1.0"_s};
    AppUpdateCommands::install(menu, without, nullptr, {});
    QMenuBar other;
    QMenu *second = HelpCommands::install(&other, help, {});
    AppUpdater with{QUrl(u"https://127.0.0.1:9/feed.json"_s), u"0.1.0"_s};
    AppUpdateCommands::install(second, with, nullptr, {});

    for (HelpTopic topic : HelpTopics::all()) {
        QAction *action = item(menu, HelpTopics::title(topic));
        ASSERT_NE(action, nullptr) << HelpTopics::pageName(topic).toStdString();
        // Starts from a leftover anchor, so the check below shows that a menu entry opens its
        // topic from the top.
        help.show(HelpTopic::start, u"x"_s);
        action->trigger();
        EXPECT_EQ(help.topic(), topic);
        EXPECT_TRUE(help.anchor().isEmpty());
    }
    // One "help" request per topic, and nothing else.
    EXPECT_EQ(opened, QStringList(qsizetype(HelpTopics::all().size()), u"help"_s));
    opened.clear();
    menu->findChildren<QAction *>().isEmpty();
    for (QAction *action : menu->actions()) {
        if (action->shortcut() == QKeySequence(QKeySequence::HelpContents))
            action->trigger();
    }
    // Exactly one entry may answer to the standard help shortcut; a second would add another id.
    EXPECT_EQ(opened, QStringList{u"help"_s});
    opened.clear();
    bool licence = false;
    for (QAction *action : menu->actions()) {
        // Finds the licence entry by a fragment of its text and leaves out entries with the other
        // three fragments. A further match would add a second id and fail the comparison below.
        if (!action->isSeparator() && action->text().contains(u"ence"_s) &&
            !action->text().contains(u"Mention"_s) && !action->text().contains(u"Legal"_s) &&
            !action->text().contains(u"ntialit"_s)) {
            action->trigger();
            licence = true;
        }
    }
    EXPECT_TRUE(licence);
    EXPECT_EQ(opened, QStringList{u"license"_s});

    QAction *check = nullptr, *checkOther = nullptr;
    for (QAction *action : menu->actions())
        check = action->objectName() == u"checkForUpdates"_s ? action : check;
    for (QAction *action : second->actions())
        checkOther = action->objectName() == u"checkForUpdates"_s ? action : checkOther;
    ASSERT_TRUE(check && checkOther);
    // Without a feed address the command is present but disabled; with one it can be used. Neither
    // is triggered, so no update check starts from here.
    EXPECT_FALSE(check->isEnabled());
    EXPECT_TRUE(checkOther->isEnabled());
}

TEST(WelcomeViewsEnglish, TheGalleryHelpAndUpdateTextsHaveTheirEnglish)
{
    const L10n::Scope en(u"en"_s);
    // The French text itself is the lookup key, so accents, the ellipsis character and the final
    // full stop must match exactly.
    EXPECT_EQ(L10n::tr(u"Importer ce modèle"_s), u"Import This Template"_s);
    EXPECT_EQ(L10n::tr(u"Rechercher les mises à jour…"_s), u"Check for Updates…"_s);
    EXPECT_EQ(L10n::tr(u"Aucun modèle ne correspond à votre recherche."_s),
              u"No template matches your search."_s);
    // The %@ placeholders are filled in the order of the arguments: 0.2 is the available version
    // and 0.1 the present one. A translation has to keep that order.
    EXPECT_EQ(
        L10n::fmt(u"Lumetra %@ est disponible (vous avez la version %@)."_s, u"0.2"_s, u"0.1"_s),
        u"Lumetra 0.2 is available (you have version 0.1)."_s);
}
