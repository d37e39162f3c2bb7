/*
 * Drives the Markdown editor from single keystrokes up to the whole sheet, checking text,
 * selection, focus and what is written back. Keys go to a MarkdownTextView, the toolbar and math
 * assistant act on that view through a shared MarkdownEditorController, and the sheet keeps a
 * draft that feeds the preview and later the bound field. Most of this depends on focus, so
 * windows are shown, made active and given time to process events before keys are sent. The layout
 * choice lives in QSettings and outlasts a sheet, so tests that depend on it clear it first.
 */
#include "richtext/views/MarkdownEditorSheet.h"

#include "model/L10n.h"
#include "richtext/MarkdownEditorController.h"
#include "richtext/MathPalette.h"
#include "richtext/views/ExpandableText.h"
#include "richtext/views/MarkdownEditorEnvironment.h"
#include "richtext/views/MarkdownEditorHooks.h"
#include "richtext/views/MarkdownPreview.h"
#include "richtext/views/MarkdownTextView.h"
#include "richtext/views/MarkdownToolbar.h"
#include "richtext/views/MathAssistant.h"
#include "richtext/views/RichWebView.h"
#include "richtext/views/SegmentedPicker.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"
#include "support/richtext/ManualScheduler.h"

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

// Sends the events straight to the target and handles them before returning, whether or not the
// target has focus. That lets a test check what a widget does with a key when it is not focused.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &up);
}

void settle()
{
    // Handling one event can post others, such as layout or focus changes, so a single round may
    // not be enough.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A text view in a shown, active window, as it is in the sheet.
struct Editor
{
    explicit Editor(const QString &text)
    {
        auto *column = new QVBoxLayout(&window);
        view = new MarkdownTextView(&controller, u"Consigne"_s, 15, &window);
        other = new QLineEdit(&window);
        column->addWidget(view);
        column->addWidget(other);
        view->setBoundText(text);
        // Connected after the first text is set, so edits holds what happens from then on.
        QObject::connect(view, &MarkdownTextView::textEdited,
                         [this](const QString &t) { edits.append(t); });
        window.show();
        window.activateWindow();
        // Key focus needs an active window, and this does not wait for a window manager to grant
        // it.
        QApplication::setActiveWindow(&window);
        settle();
    }
    // Replaces nothing with nothing at the start and uses the third argument, the selection to
    // leave behind, to move the caret.
    void caret(qsizetype at) { view->replace({0, 0}, QString(), {at, 0}); }

    // Declared before the window, so it is destroyed after it; the view, a child of the window,
    // holds a pointer to this controller.
    MarkdownEditorController controller;
    QWidget window;
    MarkdownTextView *view = nullptr;
    QLineEdit *other = nullptr;
    QStringList edits;
};

TEST(MarkdownTextView, OpensFocusedWithTheCaretAtTheEndAndTypingReachesTheBinding)
{
    Editor e(u"abc"_s);
    EXPECT_TRUE(e.view->hasFocus());
    // A TextRange is a position and a length, so this is a caret after the third character with
    // nothing selected.
    EXPECT_EQ(e.view->selection(), (TextRange{3, 0}));
    EXPECT_EQ(e.controller.textView(), e.view);
    press(e.view, Qt::Key_X, Qt::NoModifier, u"x"_s);
    EXPECT_EQ(e.edits, QStringList{u"abcx"_s});
    EXPECT_EQ(e.view->selection(), (TextRange{4, 0}));
}

TEST(MarkdownTextView, OutsideTextKeepsTheCaretWhereItBelongs)
{
    Editor e(u"hello world"_s);
    e.view->setBoundText(u"hello big world"_s);
    // The caret was at the end, at 11, and follows the end to 15 as the text grows by four
    // characters.
    EXPECT_EQ(e.view->selection(), (TextRange{15, 0}));
    e.caret(5);
    e.view->setBoundText(u"hello big wide world"_s);
    // The new word comes in after position 5, so the caret in front of it has no reason to move.
    EXPECT_EQ(e.view->selection(), (TextRange{5, 0}));
    EXPECT_EQ(e.view->toPlainText(), u"hello big wide world"_s);
    EXPECT_TRUE(e.edits.isEmpty()) << "an outside value is not echoed back";
    // Takes back just the latest outside change, which shows that setBoundText edits the document
    // and does not reset it, since a reset would clear the undo history.
    e.view->undo();
    EXPECT_EQ(e.view->toPlainText(), u"hello big world"_s) << "the undo history survives";
}

TEST(MarkdownTextView, ReturnContinuesListsAndShiftReturnBreaksTheLine)
{
    Editor e(u"- item"_s);
    // Shift+Return gives a bare line break, without the new list marker that a plain Return adds
    // below.
    press(e.view, Qt::Key_Return, Qt::ShiftModifier, u"\r"_s);
    EXPECT_EQ(e.view->toPlainText(), u"- item\n"_s);
    e.view->undo();
    // Position 6 is the end of "- item". The caret is set explicitly so that the next key does not
    // depend on where the undo left it.
    e.caret(6);
    press(e.view, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    EXPECT_EQ(e.view->toPlainText(), u"- item\n- "_s);
    EXPECT_EQ(e.edits.back(), u"- item\n- "_s);
    // The caret now follows an empty marker, so this Return takes the marker away and adds no
    // third line.
    press(e.view, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
    EXPECT_EQ(e.view->toPlainText(), u"- item\n"_s) << "an empty item ends the list";
}

TEST(MarkdownTextView, ShortcutsWorkOnlyWithTheTextFocused)
{
    Editor e(u"mot"_s);
    // Leaves the text alone and selects the whole word, positions 0 to 3.
    e.view->replace({0, 0}, QString(), {0, 3});
    press(e.view, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(e.view->toPlainText(), u"**mot**"_s);
    // The selection still covers the word, moved two places by the opening asterisks, so pressing
    // the shortcut again would act on the same word.
    EXPECT_EQ(e.view->selection(), (TextRange{2, 3}));
    e.view->undo();
    EXPECT_EQ(e.view->toPlainText(), u"mot"_s) << "a command is one step of the view's undo";

    e.other->setFocus();
    settle();
    ASSERT_FALSE(e.view->hasFocus());
    // The key is still sent to the view itself, so losing the focus is the one thing that has
    // changed since the shortcut worked.
    press(e.view, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(e.view->toPlainText(), u"mot"_s);
}

TEST(MarkdownToolbar, KeysNameTheirShortcutAndLightUpUnderThePointer)
{
    MarkdownEditorController controller;
    MarkdownToolbar toolbar(&controller);
    ToolbarKey *ordered = toolbar.key(MarkdownAction::orderedList);
    ASSERT_TRUE(ordered);
    EXPECT_EQ(ordered->toolTip(), u"Liste numérotée (Ctrl+Shift+7)"_s);
    EXPECT_EQ(ordered->accessibleName(), u"Liste numérotée"_s);
    EXPECT_DOUBLE_EQ(ordered->backingOpacity(), 0.05);
    // The enter event is made by hand, so the result does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(ordered, &enter);
    EXPECT_DOUBLE_EQ(ordered->backingOpacity(), 0.1);
    EXPECT_EQ(toolbar.accessibleName(), u"Barre de formatage Markdown"_s);
}

// A toolbar above a text view in a shown, active window, as the sheet lays them out.
struct ToolbarEditor
{
    explicit ToolbarEditor(const QString &text)
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(toolbar);
        column->addWidget(view);
        view->setBoundText(text);
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
    }
    QWidget window;
    MarkdownEditorController controller;
    // Members are initialised in the order they are declared, so the window and controller above
    // already exist when the toolbar and view take their addresses.
    MarkdownToolbar *toolbar = new MarkdownToolbar(&controller, &window);
    MarkdownTextView *view = new MarkdownTextView(&controller, u"Consigne"_s, 15, &window);
};

TEST(MathAssistant, OpensOnTheSelectedFormulaAndReplacesIt)
{
    ToolbarEditor e(u"soit $\\alpha$ ici"_s);
    MarkdownToolbar *toolbar = e.toolbar;
    MarkdownTextView *view = e.view;
    MarkdownEditorController &controller = e.controller;
    // Selects the eight characters of $\alpha$ from position 5, dollars included. The assistant is
    // then expected to show the code without its dollars.
    view->replace({0, 0}, QString(), {5, 8});
    press(view, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    MathAssistant *assistant = toolbar->mathAssistant();
    ASSERT_TRUE(assistant);
    EXPECT_TRUE(assistant->isVisible());
    EXPECT_EQ(assistant->code(), u"\\alpha"_s);
    EXPECT_FALSE(assistant->block());

    // Escape closes it and leaves the text as it was; the math key opens it again.
    press(assistant, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(controller.mathRequest());
    EXPECT_FALSE(toolbar->mathAssistant());
    EXPECT_EQ(view->toPlainText(), u"soit $\\alpha$ ici"_s);

    // The formula is still selected, as Escape changed nothing, so the assistant opens on it
    // again. The pointer has to be fetched anew because the earlier assistant is gone.
    toolbar->key(MarkdownAction::math)->click();
    assistant = toolbar->mathAssistant();
    ASSERT_TRUE(assistant);
    assistant->setBlock(true);
    assistant->insertButton()->click();
    settle();
    // The block form replaces the eight selected characters and brings its own blank lines. The
    // spaces on either side of the old formula remain, one before the block and one after it.
    EXPECT_EQ(view->toPlainText(), u"soit \n\n$$\n\\alpha\n$$\n\n ici"_s);
    EXPECT_FALSE(controller.mathRequest());
    EXPECT_FALSE(toolbar->mathAssistant());
}

TEST(MathAssistant, KeepsTheKeyboardWhileItsPreviewRendersAndEscapeClosesOnlyIt)
{
    ToolbarEditor e(u"texte"_s);
    MarkdownToolbar *toolbar = e.toolbar;
    MarkdownTextView *view = e.view;
    QWidget &window = e.window;
    view->setFocus();
    press(view, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    MathAssistant *assistant = toolbar->mathAssistant();
    ASSERT_TRUE(assistant);
    // The popover has the keyboard once it shows.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == assistant->codeField(); }));
    // Keys go where the application sends them, as a keyboard's would, and the math preview
    // gets the time to render between them.
    for (const QChar c : u"abc"_s) {
        // Looked up again for each letter: if the rendering preview took the focus, the next key
        // would go astray and the code would come out short.
        QWidget *target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, c.toLatin1());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return assistant->preview()->mode() == MarkdownPreview::Mode::Math; }, 5000));
        // The preview is already in math mode from the second letter on, so the wait above returns
        // at once. This pause gives each rendering time to take the focus, if it were going to.
        QTest::qWait(300);
    }
    EXPECT_EQ(assistant->code(), u"abc"_s);
    // The text behind the popover must not have received any of the letters.
    EXPECT_EQ(view->toPlainText(), u"texte"_s);
    EXPECT_EQ(QApplication::focusWidget(), assistant->codeField());

    // Escape goes to the focused field inside the popover. It must not travel on and close the
    // window, and the keyboard has to return to the text view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(toolbar->mathAssistant());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(view->toPlainText(), u"texte"_s);
    // Focus may come back a little after the popover closes, so it is waited for and not just
    // checked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view; }, 2000));
}

TEST(MathAssistant, APressOutsideClosesItAndItIsNamedForAssistiveTools)
{
    ToolbarEditor e{QString()};
    MarkdownToolbar *toolbar = e.toolbar;
    MarkdownTextView *view = e.view;
    MarkdownEditorController &controller = e.controller;
    toolbar->key(MarkdownAction::math)->click();
    MathAssistant *assistant = toolbar->mathAssistant();
    ASSERT_TRUE(assistant);
    // Reads the popover through Qt's accessibility interface, as a screen reader would, instead of
    // through its own properties.
    QAccessibleInterface *popover = QAccessible::queryAccessibleInterface(assistant);
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->text(QAccessible::Name), u"Insérer une formule"_s);
    EXPECT_GT(popover->childCount(), 0);
    // Regression: the LaTeX field had no name, only its placeholder.
    QAccessibleInterface *code = QAccessible::queryAccessibleInterface(assistant->codeField());
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(QAccessible::Name), u"LaTeX"_s);
    // The click lands in the text view, outside the popover. The controller's request has to be
    // cleared as well, or it would still ask for an assistant that has closed.
    QTest::mouseClick(view, Qt::LeftButton);
    settle();
    EXPECT_FALSE(toolbar->mathAssistant());
    EXPECT_FALSE(controller.mathRequest());
}

TEST(MathAssistant, BlankCodeCannotBeInsertedAndTemplatesAppend)
{
    MarkdownEditorController controller;
    MathAssistant assistant(&controller);
    EXPECT_FALSE(assistant.insertButton()->isEnabled());
    // Spaces alone count as no code: the button stays disabled and the preview keeps its
    // placeholder.
    assistant.setCode(u"   "_s);
    EXPECT_FALSE(assistant.insertButton()->isEnabled());
    EXPECT_EQ(assistant.preview()->mode(), MarkdownPreview::Mode::Placeholder);
    EXPECT_EQ(assistant.preview()->placeholder(), u"La formule apparaîtra ici."_s);
    assistant.setCode(u"x"_s);
    ASSERT_EQ(assistant.templateButtons().size(), 6);
    // The template goes after the existing code with a space between them, so x becomes x
    // \frac{a}{b}.
    assistant.templateButtons()[0]->click();
    EXPECT_EQ(assistant.code(), u"x \\frac{a}{b}"_s);
    EXPECT_TRUE(assistant.insertButton()->isEnabled());
    // The preview receives Markdown and not bare LaTeX, so inline code is wrapped in single
    // dollars.
    EXPECT_EQ(assistant.preview()->text(), u"$x \\frac{a}{b}$"_s);
    // Categories count from 0, and choosing one replaces the tiles: the 6 of the first category
    // give way to 11, led by alpha.
    assistant.setCategory(4);
    EXPECT_EQ(assistant.templateButtons().size(), 11);
    EXPECT_EQ(assistant.templateButtons()[0]->toolTip(), u"Insérer : alpha"_s);
}

// Regression: opened from the learning-outcome sheet, whose button sheet reaches every button of
// the windows it opens, the tiles were squeezed and their code line cut.
TEST(MathAssistant, TemplateTilesShowWholeWhicheverWindowItOpensFrom)
{
    QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code.setPixelSize(10);
    // The least height at which a tile shows both of its lines: one line in the caption font, one
    // in the 10 pixel code font, and 2 * 5 pixels besides.
    const int face = QFontMetrics(StudioStyle::font(TextStyle::Caption, QFont::Medium)).height() +
                     QFontMetrics(code).height() + 2 * 5;
    for (const bool buttonSheet : {false, true}) {
        SCOPED_TRACE(buttonSheet ? "under a button sheet" : "plain window");
        QDialog host;
        if (buttonSheet)
            studioButtons(&host);
        MarkdownEditorController controller;
        auto *column = new QVBoxLayout(&host);
        auto *toolbar = new MarkdownToolbar(&controller, &host);
        column->addWidget(toolbar);
        column->addWidget(new MarkdownTextView(&controller, u"Acquis"_s, 15, &host));
        host.show();
        settle();
        toolbar->key(MarkdownAction::math)->click();
        MathAssistant *assistant = toolbar->mathAssistant();
        ASSERT_TRUE(assistant);
        // From the longest category to the shortest and back: the popover follows its content.
        for (const int category : {4, 0, 3, 5, 1, 2}) {
            SCOPED_TRACE(category);
            assistant->setCategory(category);
            settle();
            EXPECT_EQ(assistant->width(), MathAssistant::popoverWidth);
            // Positions are mapped into the popover, since the button and the tiles may sit in
            // different inner widgets whose own coordinates cannot be compared.
            const int footer = assistant->insertButton()->mapTo(assistant, QPoint()).y();
            // Makes sure that the tiles are those of the chosen category, so the geometry below is
            // not measured on the previous ones.
            ASSERT_EQ(assistant->templateButtons().size(),
                      MathPalette::categories().at(category).items.size());
            int lowest = 0;
            for (QPushButton *tile : assistant->templateButtons()) {
                const QRect at(tile->mapTo(assistant, QPoint()), tile->size());
                EXPECT_TRUE(assistant->rect().contains(at)) << at.y() << " " << at.height();
                EXPECT_GE(tile->height(), face);
                EXPECT_LT(at.bottom(), footer);
                // Tracks the bottom edge of the lowest tile, from which the gap to the footer is
                // measured.
                lowest = std::max(lowest, at.bottom());
            }
            // No band of empty space is left from a longer category.
            EXPECT_LT(footer - lowest, 60);
        }
        assistant->close();
    }
}

// Plays the owner of a bound text: it holds the value and logs each write, so tests can count
// writes as well as see the result.
struct Field
{
    QString value;
    QStringList writes;
    MarkdownEditorDraft::Field binding()
    {
        // Both functions keep a pointer to this Field, so it must outlive the sheet and stay where
        // it is; tests declare it before the sheet. The getter reads the value at the time of the
        // call, so a test can change it from outside.
        return {[this] { return value; },
                [this](const QString &v) {
                    value = v;
                    writes.append(v);
                }};
    }
};

class Hooks : public MarkdownEditorHooks
{
public:
    void openHelp(const QString &topic, const QString &anchor) override
    {
        // Joins topic and anchor with a hash, so one string comparison covers both arguments.
        help.append(topic + u'#' + anchor);
    }
    QStringList help;
};

TEST(MarkdownEditorSheet, LayoutsShowTheirPanesAndTheChoiceIsShared)
{
    // The layout is remembered between sheets and between runs. Without the key the sheet opens
    // split, which the next checks rely on.
    QSettings().remove(u"markdownEditorLayout"_s);
    Field field{u"Texte $x$"_s, {}};
    MarkdownEditorSheet sheet(u"Consigne"_s, field.binding());
    sheet.show();
    settle();
    EXPECT_EQ(sheet.layout(), EditorLayout::split);
    EXPECT_TRUE(sheet.editorPane()->isVisible());
    EXPECT_TRUE(sheet.previewPane()->isVisible());
    EXPECT_EQ(sheet.preview()->text(), u"Texte $x$"_s);
    // The preview has a font size of its own, with a half point that rounding to an integer would
    // lose.
    EXPECT_EQ(sheet.preview()->fontSize(), 14.5);

    // Clicks the picker's button with id 2, the preview layout, so the path from the picker to the
    // panes is tested and not just setLayout.
    sheet.layoutPicker()->group()->button(2)->click();
    EXPECT_EQ(sheet.layout(), EditorLayout::preview);
    EXPECT_FALSE(sheet.toolbar()->isVisible());
    EXPECT_FALSE(sheet.editorPane()->isVisible());
    EXPECT_TRUE(sheet.previewPane()->isVisible());

    // Never shown: the layout is already read when the sheet is built. The first sheet is still
    // open, so the choice must have been saved at the click and not at closing.
    MarkdownEditorSheet next(u"Notes"_s, field.binding());
    EXPECT_EQ(next.layout(), EditorLayout::preview) << "every editor opens in the last layout";

    sheet.setLayout(EditorLayout::write);
    EXPECT_TRUE(sheet.editorPane()->isVisible());
    EXPECT_FALSE(sheet.previewPane()->isVisible());
    // Leaves no saved layout behind for later tests.
    QSettings().remove(u"markdownEditorLayout"_s);
}

TEST(MarkdownEditorSheet, DoneWritesTheDraftAtOnceThenRunsOnDone)
{
    QSettings().remove(u"markdownEditorLayout"_s);
    Field field{u"abc"_s, {}};
    Hooks hooks;
    int done = 0;
    MarkdownEditorSheet sheet(
        u"Consigne"_s, field.binding(), {}, std::nullopt, [&] { ++done; }, &hooks);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    settle();
    press(sheet.textView(), Qt::Key_D, Qt::NoModifier, u"d"_s);
    // The keystroke is in the draft, but the field is written only after a pause in typing, which
    // has not passed yet.
    EXPECT_TRUE(field.writes.isEmpty());
    sheet.doneButton()->click();
    // Done does not wait for that pause. One entry with the whole text shows that the draft went
    // out once.
    EXPECT_EQ(field.writes, QStringList{u"abcd"_s});
    EXPECT_EQ(done, 1);
    sheet.helpButton()->click();
    EXPECT_EQ(hooks.help, QStringList{u"formatting#mise-en-forme"_s});
    EXPECT_TRUE(sheet.isVisible()) << "help leaves the editor open";
    sheet.close();
    // The draft was already written, so closing has nothing left to save and must not write the
    // same text twice.
    EXPECT_EQ(field.writes.size(), 1);
}

TEST(MarkdownEditorSheet, ClosingAnyOtherWayLosesNoKeystroke)
{
    Field field{u""_s, {}};
    {
        // The inner scope destroys the sheet before the check, so the letter has to be in the
        // field by the time the sheet is gone, with Done never clicked.
        MarkdownEditorSheet sheet(u"Consigne"_s, field.binding());
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        settle();
        press(sheet.textView(), Qt::Key_A, Qt::NoModifier, u"a"_s);
        press(sheet.textView(), Qt::Key_Escape, Qt::NoModifier);
        settle();
    }
    EXPECT_EQ(field.writes, QStringList{u"a"_s});
}

TEST(MarkdownEditorSheet, OutsideChangeWhileTypingIsMergedIntoTheView)
{
    Field field{u"Un\nDeux\nTrois"_s, {}};
    MarkdownEditorSheet sheet(u"Consigne"_s, field.binding());
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    settle();
    MarkdownTextView *view = sheet.textView();
    // Puts the caret after "Un", so the mark is typed into the first line while the outside change
    // will touch the last.
    view->replace({0, 0}, QString(), {2, 0});
    press(view, Qt::Key_Exclam, Qt::NoModifier, u"!"_s);
    EXPECT_EQ(view->toPlainText(), u"Un!\nDeux\nTrois"_s);
    // The field's value changes before the sheet is told, as it would with a real owner, so the
    // binding and the argument agree.
    field.value = u"Un\nDeux\nTrois et quatre"_s;
    sheet.fieldChanged(field.value);
    // Both sides started from the same three lines. The typed mark is kept in the first and the
    // outside words are taken into the third.
    EXPECT_EQ(view->toPlainText(), u"Un!\nDeux\nTrois et quatre"_s);
    EXPECT_EQ(view->selection(), (TextRange{3, 0})) << "the caret stays after the typed mark";
    EXPECT_EQ(sheet.draft()->previewText(), u"Un!\nDeux\nTrois et quatre"_s);
    // Writes without waiting for the pause. The single entry holds the merged text, so neither
    // change overwrites the other in the field.
    sheet.flush();
    EXPECT_EQ(field.writes, QStringList{u"Un!\nDeux\nTrois et quatre"_s});
}

TEST(MarkdownEditorSheet, EnglishTexts)
{
    // Must be opened before the sheet is built and last until its texts have been read, since it
    // holds for as long as this object lives.
    const L10n::Scope english(u"en"_s);
    Field field{u""_s, {}};
    MarkdownEditorSheet sheet(u"Instructions"_s, field.binding());
    EXPECT_EQ(sheet.doneButton()->text(), u"Done"_s);
    EXPECT_EQ(sheet.helpButton()->text(), u"Help"_s);
    EXPECT_EQ(sheet.toolbar()->key(MarkdownAction::bold)->toolTip(), u"Bold (Ctrl+B)"_s);
    EXPECT_EQ(sheet.preview()->placeholder(), u"The preview will appear here."_s);
    EXPECT_EQ(sheet.layoutPicker()->accessibleName(), u"View"_s);
}

// The caret must never wait for the preview: with a huge text, keystrokes reach the draft and the
// view at once while the preview and the field wait for pauses.
TEST(MarkdownEditorSheet, HugeTextsTypeWithoutRefreshingThePreviewPerKey)
{
    QSettings().remove(u"markdownEditorLayout"_s);
    QString formulas;
    for (int i = 0; i < 10'000; ++i)
        formulas += u"Soit $x_{%1}$.\n"_s.arg(i);
    QString prose;
    // Each pass adds 98 letters and two line breaks, 100 characters, so 10,000 passes make a
    // million characters in short paragraphs.
    while (prose.size() < 1'000'000)
        prose += QString(98, u'a') + u"\n\n"_s;
    // The two texts are heavy in different ways, one by sheer length and the other by its ten
    // thousand formulas.
    for (const QString &initial : {prose, formulas}) {
        // Time moves only when the test advances it, so the pauses are exact and a slow machine
        // cannot set off a refresh early. The clock is declared before the sheet that uses it.
        test::ManualScheduler clock;
        Field field{initial, {}};
        MarkdownEditorSheet sheet(u"Consigne"_s, field.binding(), {}, std::nullopt, {}, nullptr,
                                  clock);
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        settle();
        // The first text reaches the preview without a pause, so the refreshes counted below come
        // from typing.
        ASSERT_EQ(sheet.draft()->previewText(), initial);
        ASSERT_TRUE(sheet.longPreview());
        EXPECT_TRUE(sheet.longPreview()->isVisible());
        EXPECT_FALSE(sheet.preview()->isVisible()) << "no native labels for a huge text";
        int refreshes = 0;
        QObject::connect(sheet.draft(), &MarkdownEditorDraft::previewTextChanged,
                         [&] { ++refreshes; });
        for (const char16_t c : u"abc") {
            press(sheet.textView(), Qt::Key_A + (c - u'a'), Qt::NoModifier, QString(QChar(c)));
            // Each step is shorter than the pause the preview waits for, and the next key starts
            // that pause over.
            clock.advance(std::chrono::milliseconds(50));
        }
        // The draft has every letter at once, although neither the preview nor the field has been
        // updated.
        EXPECT_EQ(sheet.draft()->draftText(), initial + u"abc"_s);
        EXPECT_EQ(refreshes, 0) << "no refresh while typing";
        // Now the preview's pause runs out. One refresh brings in all the letters, while the
        // field, which waits longer, is still untouched.
        clock.advance(std::chrono::milliseconds(70));
        EXPECT_EQ(refreshes, 1);
        EXPECT_EQ(sheet.draft()->previewText(), initial + u"abc"_s);
        EXPECT_TRUE(field.writes.isEmpty());
        // Enough for the field's longer pause too, which ends in one write of the whole text and
        // not one per key.
        clock.advance(std::chrono::milliseconds(200));
        EXPECT_EQ(field.writes, QStringList{initial + u"abc"_s});
    }
}

TEST(MarkdownEditorEnvironment, ExpandableTextOpensTheSheetAndReceivesTheText)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    MarkdownEditorEnvironment environment;
    // Makes the environment known on the window, which is where the field gets its editor sheet
    // from when it is expanded.
    ExpandableTextEnvironment::install(&window, &environment);
    auto *field = new ExpandableText(u"Consigne"_s);
    column->addWidget(field);
    field->setText(u"Lire"_s);
    QStringList edited;
    QObject::connect(field, &ExpandableText::textEdited,
                     [&](const QString &t) { edited.append(t); });
    window.show();
    settle();
    field->setExpanded(true);
    settle();
    // The sheet is looked up among the window's children, as the field does not hand it out.
    auto *sheet = window.findChild<MarkdownEditorSheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), u"Consigne"_s);
    EXPECT_EQ(sheet->textView()->toPlainText(), u"Lire"_s);
    QApplication::setActiveWindow(sheet);
    settle();
    // Adds nine characters at position 4, the end of "Lire", and leaves the caret after them at
    // 13.
    sheet->textView()->replace({4, 0}, u" le texte"_s, {13, 0});
    // An undo elsewhere changes the field meanwhile: both changes survive the merge.
    field->setText(u"Lire\n\nPuis résumer"_s);
    settle();
    sheet->doneButton()->click();
    settle();
    // One entry means that neither the first text nor the outside change was reported back as an
    // edit; only the merged result was.
    EXPECT_EQ(edited, QStringList{u"Lire le texte\n\nPuis résumer"_s});
    EXPECT_FALSE(field->expanded());
    settle();
    // An object given to deleteLater outlives processEvents when no event loop is running, so its
    // deferred deletion is carried out here before checking that the sheet is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.findChild<MarkdownEditorSheet *>());
}

} // namespace
} // namespace lumetra
