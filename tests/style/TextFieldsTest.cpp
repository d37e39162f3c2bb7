/*
 * Drives the two kinds of text field as a user would, with clicks, keys, focus changes, pasting
 * and the accessibility interface. StudioField keeps its editor, while LazyTextField draws its
 * text at rest and has an editor only while it is being edited. Focus, animations and the removal
 * of an editor may take effect after the call that causes them, so the tests wait for a condition
 * before going on. The window's other widget, elsewhere, takes the focus whenever a field has to
 * be left.
 */
#include "model/L10n.h"
#include "style/FA.h"
#include "style/GrowingTextEdit.h"
#include "style/IconButton.h"
#include "style/LazyTextField.h"
#include "style/StudioField.h"
#include "support/style/WidgetInput.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;
using namespace lumetra::test;

// textEdited reports edits that come from outside the program. Text set by code through setText()
// stays silent, which the empty list checks before any typing.
TEST(StudioField, SingleLineReportsEveryKeystrokeAndShowsItsLabel)
{
    Window window;
    auto *field = new StudioField(u"Titre"_s);
    window.layout->addWidget(field);
    window.show();
    auto *edit = qobject_cast<QLineEdit *>(field->editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->placeholderText(), u"Titre"_s);
    EXPECT_EQ(field->accessibleName(), u"Titre"_s);
    QStringList edits;
    QObject::connect(field, &StudioField::textEdited, [&](const QString &t) { edits << t; });
    field->setText(u"abc"_s);
    EXPECT_TRUE(edits.isEmpty());
    edit->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->focused(); }));
    // The ring's opacity reaches 0.65 some time after the focus arrives, so the test waits for the
    // final value. The way back to 0 is awaited in the same manner.
    ASSERT_TRUE(waitUntil([&] { return field->focusRingOpacity() == 0.65; }));
    type(edit, u"de"_s);
    // One report for each key, with the whole text and not just the new letter: "abc" becomes
    // "abcd", then "abcde".
    EXPECT_EQ(edits, (QStringList{u"abcd"_s, u"abcde"_s}));
    window.elsewhere->setFocus();
    ASSERT_TRUE(waitUntil([&] { return !field->focused() && field->focusRingOpacity() == 0; }));

    // Regression: text set through the accessibility interface was never reported.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(edit);
    ASSERT_TRUE(iface);
    iface->setText(QAccessible::Value, u"dit"_s);
    EXPECT_EQ(edits.last(), u"dit"_s);
}

// The visible count is the number of lines held between 2 and 20: no text still shows 2 lines, 5
// shows 5, and 35 shows 20. The scroll bar gets a range only beyond 20, so exactly 20 lines must
// fit without scrolling.
TEST(StudioField, MultilineGrowsFromTwoToTwentyLinesThenScrolls)
{
    Window window;
    auto *field = new StudioField(u"Notes"_s, true);
    window.layout->addWidget(field);
    window.show();
    auto *area = qobject_cast<GrowingTextEdit *>(field->editor());
    ASSERT_NE(area, nullptr);
    const struct
    {
        int lines;
        int visible;
    } cases[] = {{0, 2}, {1, 2}, {5, 5}, {20, 20}, {35, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        field->setText(lines(c.lines));
        // Lets the layout catch up with the new text before the line count and scroll range are
        // read.
        QApplication::processEvents();
        EXPECT_EQ(area->visibleLines(), c.visible);
        EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, c.lines > 20);
    }
}

TEST(LazyTextField, KeepsNoTextFieldAtRestAndEditsOnClick)
{
    Window window;
    auto *field = new LazyTextField(u"Titre de l’activité"_s, QApplication::font(), 1, 3, 3);
    window.layout->addWidget(field);
    window.show();
    EXPECT_FALSE(field->editing());
    // Looks among the children and not through editor(), so that a hidden editor would be noticed
    // as well.
    EXPECT_EQ(field->findChild<QTextEdit *>(), nullptr);

    QStringList edits;
    QObject::connect(field, &LazyTextField::textEdited, [&](const QString &t) { edits << t; });
    QList<bool> modes;
    QObject::connect(field, &LazyTextField::editingChanged, [&](bool e) { modes << e; });
    click(field);
    ASSERT_TRUE(field->editing());
    // Editing starts within the click, but the editor gets the focus later. Typing before that
    // could lose the first letters.
    ASSERT_TRUE(waitUntil([&] { return field->editor() && field->editor()->hasFocus(); }));
    type(field->editor(), u"Lire"_s);
    EXPECT_EQ(edits, (QStringList{u"L"_s, u"Li"_s, u"Lir"_s, u"Lire"_s}));
    EXPECT_EQ(field->text(), u"Lire"_s);

    window.elsewhere->setFocus();
    ASSERT_TRUE(waitUntil([&] { return !field->editing(); }));
    EXPECT_EQ(edits.size(), 4); // leaving writes nothing more
    EXPECT_EQ(modes, (QList<bool>{true, false}));
    // The mode ends before the editor is gone, so its removal is awaited separately.
    ASSERT_TRUE(waitUntil([&] { return field->findChild<QTextEdit *>() == nullptr; }));
    EXPECT_FALSE(field->hasFocus());
}

// Regression: the resting text kept the lines laid out before editing, so a title showed its
// old text once the field was left.
TEST(LazyTextField, TheRestingTextShowsWhatWasTyped)
{
    Window window;
    auto *field = new LazyTextField(u"Titre"_s, QApplication::font(), 1, 3, 3);
    field->setText(u"Lire"_s);
    window.layout->addWidget(field);
    window.show();
    QApplication::processEvents();
    // Both heights are measured at this one width, so only the typed text can account for the
    // difference.
    const int width = field->width();
    ASSERT_EQ(field->restingLayout(width), QStringList{u"Lire"_s});
    const int restingHeight = field->heightForWidth(width);

    ASSERT_TRUE(field->activate());
    ASSERT_TRUE(waitUntil([&] { return field->editor() && field->editor()->hasFocus(); }));
    type(field->editor(), u" le texte du chapitre deux, puis en faire un résumé pour la classe"_s);
    window.elsewhere->setFocus();
    ASSERT_TRUE(waitUntil([&] { return !field->editing(); }));
    const QString typed =
        u"Lire le texte du chapitre deux, puis en faire un résumé pour la classe"_s;
    // Wrapping drops the space at the end of a line; joining the lines with a space gives back the
    // typed sentence. This holds only because the text fits in the allowed lines and is not cut.
    EXPECT_EQ(field->restingLayout(width).join(u' '), typed);
    EXPECT_GT(field->heightForWidth(width), restingHeight);
}

// Covers the two ways a line break could enter a one-line field, the Return key and the clipboard.
// A second field without the setting comes next in the layout: it receives the focus when Return
// is pressed, and at the end shows that breaks are kept by default.
TEST(LazyTextField, AOneLineTextEndsOnReturnAndTurnsPastedBreaksIntoSpaces)
{
    Window window;
    auto *field = new LazyTextField(u"Titre"_s, QApplication::font(), 1, 3, 3);
    field->setOneLine(true);
    auto *multiline = new LazyTextField(u"Notes"_s, QApplication::font(), 1, 3, 3);
    window.layout->addWidget(field);
    window.layout->addWidget(multiline);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(field->activate());
    ASSERT_TRUE(waitUntil([&] { return field->editor() && field->editor()->hasFocus(); }));
    type(field->editor(), u"Entrée"_s);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        // In the first pass the field is still being edited, and activate() must report success
        // then too. In the second it opens the field again after Return closed it.
        ASSERT_TRUE(field->activate());
        ASSERT_TRUE(waitUntil([&] { return field->editor() && field->editor()->hasFocus(); }));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(field->editor(), &press);
        ASSERT_TRUE(waitUntil([&] { return !field->editing(); }));
        EXPECT_EQ(field->text(), u"Entrée"_s);
        // Return moves on as Tab does.
        EXPECT_TRUE(multiline->editing() || multiline->hasFocus());
        // Takes the neighbour out of editing, so that the next key has to move there again.
        multiline->setEditing(false);
    }

    const struct
    {
        const char16_t *pasted;
        const char16_t *held;
    } cases[] = {{u"a\nb", u"a b"},
                 {u"a\r\nb\n", u"a b "},
                 {u"a\u2029b\u2028c", u"a b c"},
                 {u"sans saut", u"sans saut"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.pasted).toStdString());
        ASSERT_TRUE(field->activate());
        ASSERT_TRUE(waitUntil([&] { return field->editor() != nullptr; }));
        // The field stays open from one case to the next; selecting everything makes the paste
        // replace the previous case's text.
        field->editor()->selectAll();
        QApplication::clipboard()->setText(QString::fromUtf16(c.pasted));
        field->editor()->paste();
        EXPECT_EQ(field->text(), QString::fromUtf16(c.held));
        // The text alone could look right while the document still held several paragraphs, so the
        // blocks are counted too.
        EXPECT_EQ(field->editor()->document()->blockCount(), 1);
    }

    // A text of several paragraphs keeps Return and pasted breaks.
    ASSERT_TRUE(multiline->activate());
    ASSERT_TRUE(waitUntil([&] { return multiline->editor() != nullptr; }));
    QApplication::clipboard()->setText(u"a\nb"_s);
    multiline->editor()->paste();
    EXPECT_EQ(multiline->text(), u"a\nb"_s);
}

// Reaching the field with Tab is enough to open it, with no click or key press after it.
TEST(LazyTextField, TabFocusEntersEditing)
{
    Window window;
    auto *field = new LazyTextField(u"Titre"_s, QApplication::font(), 1, 3, 3);
    window.layout->addWidget(field);
    window.show();
    window.elsewhere->setFocus();
    ASSERT_TRUE(waitUntil([&] { return window.elsewhere->hasFocus(); }));
    EXPECT_FALSE(field->editing());
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return field->editor() && field->editor()->hasFocus(); }));
    field->setEditing(false);
    EXPECT_FALSE(field->editing());
}

// Tries the mouse, the keyboard focus, activate() and setEditing() in turn; none may open a
// disabled field, and its text must still be laid out for reading.
TEST(LazyTextField, DisabledCannotBeEntered)
{
    Window window;
    auto *field = new LazyTextField(u"Titre"_s, QApplication::font(), 1, 3, 3);
    field->setText(u"Lecture"_s);
    window.layout->addWidget(field);
    window.show();
    field->setEnabled(false);
    click(field);
    field->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(field->activate());
    field->setEditing(true);
    QApplication::processEvents();
    EXPECT_FALSE(field->editing());
    EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(field->restingLayout(300), QStringList{u"Lecture"_s});

    field->setEnabled(true);
    field->setEditing(true);
    ASSERT_TRUE(field->editing());
    // Checked without waiting: the field must leave editing within setEnabled() itself.
    field->setEnabled(false); // disabling while editing returns to rest
    EXPECT_FALSE(field->editing());
}

TEST(LazyTextField, RestingTextIsCutToItsLinesOrShowsThePlaceholder)
{
    LazyTextField field(u"Titre"_s, QApplication::font(), 1, 3, 3);
    EXPECT_EQ(field.restingLayout(300), QStringList{u"Titre"_s});
    // 400 letters make 80 groups of five, each turned into "mot x ", so the text has 480
    // characters with spaces to wrap at, far more than three lines of 120 pixels can hold.
    field.setText(QString(400, u'x').replace(u"xxxxx"_s, u"mot x "_s));
    const QStringList shown = field.restingLayout(120);
    ASSERT_EQ(shown.size(), 3);
    // The cut is marked by an ellipsis character at the end of the last line kept.
    EXPECT_TRUE(shown.last().endsWith(QChar(0x2026)));
    // The height is exactly that of three lines of the font, with no padding added.
    EXPECT_EQ(field.heightForWidth(120), 3 * QFontMetrics(QApplication::font()).lineSpacing());
}

TEST(Accessibility, RestingTextAndContentAreButtonsWithADefaultAction)
{
    // Fixes the interface language for the scope of the test, so that texts do not depend on the
    // machine.
    L10n::Scope en(u"en"_s);
    LazyTextField field(u"Titre"_s, QApplication::font(), 1, 3, 3);
    field.setText(u"Lire"_s);
    QAccessibleInterface *restingText = QAccessible::queryAccessibleInterface(&field);
    ASSERT_NE(restingText, nullptr);
    EXPECT_EQ(restingText->role(), QAccessible::Button);
    EXPECT_EQ(restingText->text(QAccessible::Name), u"Titre"_s);
    EXPECT_EQ(restingText->text(QAccessible::Value), u"Lire"_s);
    auto *action = restingText->actionInterface();
    ASSERT_NE(action, nullptr);
    field.setEnabled(false);
    // The same interface is kept while the field is disabled and enabled again, so its actions
    // must follow the current state. When disabled it offers none, and a press sent anyway is
    // ignored.
    EXPECT_TRUE(action->actionNames().isEmpty());
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(field.editing());
    field.setEnabled(true);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(field.editing());
}
