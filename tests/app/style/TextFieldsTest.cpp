/*
 * Drives text widgets through synthetic mouse and key events, focus changes and the accessibility
 * interface, then compares the signals and state that result. Tests that need real focus use a
 * shown window with a second line edit, which takes the focus away again. Several tests hinge on
 * setText() being silent while typing and edit() are reported. For the expandable field, two fakes
 * record what it asks of its surroundings. Focus and layout may settle only in the event loop, so
 * such checks wait or process events first.
 */
#include "StyleTestSupport.h"
#include "app/style/ExpandableText.h"
#include "app/style/ExpandableTextEnvironment.h"
#include "app/style/FA.h"
#include "app/style/GrowingTextEdit.h"
#include "app/style/IconButton.h"
#include "app/style/LazyTextField.h"
#include "app/style/NativeMarkdownPreview.h"
#include "app/style/StudioField.h"
#include "model/L10n.h"

#include <QAccessible>
#include <QApplication>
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
using lumetra::test::waitUntil;

namespace {

// Sends press and release straight to the widget, bypassing hit testing, so the caller must pick
// the widget a real click would land on. sendEvent() is synchronous: the handlers have run by the
// time this returns.
void click(QWidget *w, QPoint at = {5, 5})
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(w, &release);
}

// Each QChar becomes one press and one release that carry only text, with key code 0, so a field
// that reports every keystroke emits once per character: typing "de" gives two signals.
void type(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, {}, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, {}, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// A window shown and active, so that keyboard focus works offscreen.
struct Window
{
    QWidget widget;
    QVBoxLayout *layout = new QVBoxLayout(&widget);
    // Gives the focus somewhere to go when a test leaves its field. It has no parent until show()
    // adds it to the layout, so show() must run for the window to own it.
    QLineEdit *elsewhere = new QLineEdit;
    Window() { widget.resize(400, 300); }
    // Call this after adding the field under test, so that the spare line edit sits below it.
    // Activation can be asynchronous, hence the wait for this window to become the active one.
    void show()
    {
        layout->addWidget(elsewhere);
        widget.show();
        widget.activateWindow();
        waitUntil([&] { return QApplication::activeWindow() == &widget; });
    }
};

// Joins without a trailing newline, so n is the number of lines: 2 gives "ligne 0" and "ligne 1",
// and 0 gives an empty string.
QString lines(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << u"ligne %1"_s.arg(i);
    return out.join(u'\n');
}

} // namespace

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
    // A write by the program must stay silent; otherwise an owner that copies its model into the
    // field would see its own write come back as a user edit.
    field->setText(u"abc"_s);
    EXPECT_TRUE(edits.isEmpty());
    edit->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->focused(); }));
    ASSERT_TRUE(waitUntil([&] { return field->focusRingOpacity() == 0.65; }));
    type(edit, u"de"_s);
    EXPECT_EQ(edits, (QStringList{u"abcd"_s, u"abcde"_s}));
    window.elsewhere->setFocus();
    ASSERT_TRUE(waitUntil([&] { return !field->focused() && field->focusRingOpacity() == 0; }));

    // Regression: text set through the accessibility interface was never reported.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(edit);
    ASSERT_TRUE(iface);
    iface->setText(QAccessible::Value, u"dit"_s);
    EXPECT_EQ(edits.last(), u"dit"_s);
}

TEST(StudioField, MultilineGrowsFromTwoToTwentyLinesThenScrolls)
{
    Window window;
    auto *field = new StudioField(u"Notes"_s, true);
    window.layout->addWidget(field);
    window.show();
    auto *area = qobject_cast<GrowingTextEdit *>(field->editor());
    ASSERT_NE(area, nullptr);
    // The count is held between 2 and 20: an empty text still takes two lines, and 35 lines show
    // 20. The 20-line case pins the boundary, where everything fits and the scroll bar must still
    // have no range.
    const struct
    {
        int lines;
        int visible;
    } cases[] = {{0, 2}, {1, 2}, {5, 5}, {20, 20}, {35, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        field->setText(lines(c.lines));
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
    EXPECT_EQ(field->findChild<QTextEdit *>(), nullptr);

    QStringList edits;
    QObject::connect(field, &LazyTextField::textEdited, [&](const QString &t) { edits << t; });
    QList<bool> modes;
    QObject::connect(field, &LazyTextField::editingChanged, [&](bool e) { modes << e; });
    click(field);
    ASSERT_TRUE(field->editing());
    ASSERT_TRUE(waitUntil([&] { return field->editor() && field->editor()->hasFocus(); }));
    type(field->editor(), u"Lire"_s);
    EXPECT_EQ(edits, (QStringList{u"L"_s, u"Li"_s, u"Lir"_s, u"Lire"_s}));
    EXPECT_EQ(field->text(), u"Lire"_s);

    window.elsewhere->setFocus();
    ASSERT_TRUE(waitUntil([&] { return !field->editing(); }));
    EXPECT_EQ(edits.size(), 4); // leaving writes nothing more
    EXPECT_EQ(modes, (QList<bool>{true, false}));
    // Waited for separately from editing(), since the editor widget may outlive the change of mode
    // until the event loop runs.
    ASSERT_TRUE(waitUntil([&] { return field->findChild<QTextEdit *>() == nullptr; }));
    EXPECT_FALSE(field->hasFocus());
}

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

TEST(LazyTextField, DisabledCannotBeEntered)
{
    Window window;
    auto *field = new LazyTextField(u"Titre"_s, QApplication::font(), 1, 3, 3);
    field->setText(u"Lecture"_s);
    window.layout->addWidget(field);
    window.show();
    field->setEnabled(false);
    // Tries a click, Tab focus, activate() and setEditing(true) in turn. Events are then
    // processed, so that an entry deferred to the event loop would show up too.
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
    field->setEnabled(false); // disabling while editing returns to rest
    EXPECT_FALSE(field->editing());
}

TEST(LazyTextField, RestingTextIsCutToItsLinesOrShowsThePlaceholder)
{
    LazyTextField field(u"Titre"_s, QApplication::font(), 1, 3, 3);
    EXPECT_EQ(field.restingLayout(300), QStringList{u"Titre"_s});
    // Replacing each run of five in 400 x gives 80 copies of "mot x ", 480 characters with spaces
    // to break at, far more than three lines of 120 pixels can hold.
    field.setText(QString(400, u'x').replace(u"xxxxx"_s, u"mot x "_s));
    const QStringList shown = field.restingLayout(120);
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(field.heightForWidth(120), 3 * QFontMetrics(QApplication::font()).lineSpacing());
}

namespace {

// Counts every write, even one that repeats the current value, which lets a test prove that a
// field wrote nothing rather than that it put back what was there.
struct FakeSession : FieldCollaboration
{
    std::optional<QString> field;
    int writes = 0;
    std::optional<QString> editingField() const override { return field; }
    void setEditingField(const std::optional<QString> &f) override
    {
        field = f;
        ++writes;
    }
};

// Records requests instead of acting on them: openEditor() shows nothing, so a test closes the
// field itself with setExpanded(false). The session is not owned and stays null unless a test sets
// it, which means no collaboration.
struct FakeEnvironment : ExpandableTextEnvironment
{
    FakeSession *session = nullptr;
    QList<ExpandableText *> opened;
    QStringList presences;
    FieldCollaboration *collaboration() const override { return session; }
    void openEditor(ExpandableText &field) override { opened << &field; }
    QWidget *createPresence(const QString &field, QWidget *parent) override
    {
        presences << field;
        return new QLabel(u"présence"_s, parent);
    }
};

} // namespace

TEST(ExpandableText, BlankTextShowsThePromptAndAnnouncesEmpty)
{
    L10n::Scope en(u"en"_s);
    ExpandableText text(u"Consignes"_s);
    // Spaces, tabs and newlines alone count as empty, though the string is not. The value
    // announced is then the word for empty instead of the raw white space.
    text.setText(u"  \n\t \n"_s);
    text.show();
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(text.accessibleValue(), u"Empty"_s);
    auto *stack = text.content()->findChild<QStackedLayout *>();
    ASSERT_NE(stack, nullptr);
    auto *prompt = qobject_cast<QLabel *>(stack->currentWidget());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), u"Click to write"_s);
    EXPECT_EQ(text.expandButton()->title(), u"Expand and edit: Consignes"_s);

    text.setText(u"**Lire** le texte"_s);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text.accessibleValue(), u"**Lire** le texte"_s);
    EXPECT_EQ(stack->currentWidget(), text.preview());
}

TEST(ExpandableText, PreviewRendersMarkdownNativelyAndOnlyWhenTheTextChanges)
{
    ExpandableText text(u"Description"_s);
    text.show();
    const QString markdown = u"## Titre\n\nDu **gras** et `code`\n\n- un\n- deux\n\n> cité"_s;
    text.setText(markdown);
    auto *preview = qobject_cast<NativeMarkdownPreview *>(text.preview());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->renders(), 1);
    const QTextDocument &doc = preview->document();
    EXPECT_EQ(doc.toPlainText(), u"Titre\nDu gras et code\nun\ndeux\ncité"_s);
    ASSERT_EQ(doc.blockCount(), 5);
    QTextCursor heading(doc.findBlockByNumber(0));
    // charFormat() describes the character before the cursor. Position 2 is thus inside "Titre",
    // and offset 4 in "Du gras et code" reads the g at index 3, the first bold letter.
    heading.setPosition(2);
    EXPECT_GT(heading.charFormat().font().pixelSize(), 14);
    EXPECT_EQ(heading.charFormat().fontWeight(), QFont::DemiBold);
    QTextCursor bold(doc.findBlockByNumber(1));
    bold.setPosition(doc.findBlockByNumber(1).position() + 4);
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    EXPECT_NE(doc.findBlockByNumber(2).textList(), nullptr);
    EXPECT_EQ(doc.findBlockByNumber(2).textList(), doc.findBlockByNumber(3).textList());
    EXPECT_EQ(doc.findBlockByNumber(4).textList(), nullptr);

    // The same text again, or blank text in between, costs no rendering: blank text shows the
    // prompt and leaves the rendered document usable for when the old text returns.
    text.setText(markdown);
    text.setText(u"   "_s);
    text.setText(markdown);
    EXPECT_EQ(preview->renders(), 1);
    text.edit(u"autre"_s);
    EXPECT_EQ(preview->renders(), 2);
}

TEST(ExpandableText, ClickOnContentOrButtonOpensTheEditor)
{
    // Declared before the window so that it is destroyed after it, and the field inside never
    // outlives the environment it was given.
    FakeEnvironment env;
    QWidget window;
    ExpandableTextEnvironment::install(&window, &env);
    auto *text = new ExpandableText(u"Notes"_s, {}, std::nullopt, &window);
    text->setText(u"Du texte"_s);
    window.resize(300, 200);
    text->resize(300, 120);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(text->environment(), &env);

    QList<bool> changes;
    QObject::connect(text, &ExpandableText::expandedChanged, [&](bool e) { changes << e; });
    QWidget *hit = text->content()->childAt(text->content()->rect().center());
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit, text->preview()); // the click never reaches the preview
    click(hit, hit->rect().center());
    EXPECT_TRUE(text->expanded());
    EXPECT_EQ(env.opened, QList<ExpandableText *>{text});
    // Needed between the two clicks because the fake editor never closes by itself; without it the
    // field would still be expanded and the button click would prove nothing.
    text->setExpanded(false);
    click(text->expandButton());
    EXPECT_TRUE(text->expanded());
    EXPECT_EQ(env.opened.size(), 2);
    EXPECT_EQ(changes, (QList<bool>{true, false, true}));
    EXPECT_TRUE(env.presences.isEmpty()); // no focus: no presence
}

TEST(ExpandableText, EditingFieldIsClearedOnlyWhileItStillNamesThisField)
{
    FakeSession session;
    FakeEnvironment env;
    env.session = &session;
    QWidget window;
    ExpandableTextEnvironment::install(&window, &env);
    const QString focus = u"activity:A1:description"_s;
    auto *text = new ExpandableText(u"Description"_s, {}, focus, &window);
    window.show();
    EXPECT_EQ(env.presences, QStringList{focus});
    ASSERT_NE(text->presence(), nullptr);

    text->setExpanded(true);
    EXPECT_EQ(session.field, focus);
    text->setExpanded(false);
    EXPECT_EQ(session.field, std::nullopt);

    text->setExpanded(true);
    // With another field named in the session, closing this one must leave the value alone, or it
    // would wipe out the other field's claim.
    session.field = u"moment:M1:notes"_s; // another field took the focus meanwhile
    text->setExpanded(false);
    EXPECT_EQ(session.field, std::optional<QString>(u"moment:M1:notes"_s));

    // Zeroed to isolate what follows: a field built without a focus name must not touch the
    // session, not even to clear it.
    session.writes = 0;
    auto *unnamed = new ExpandableText(u"Notes"_s, {}, std::nullopt, &window);
    unnamed->setExpanded(true);
    unnamed->setExpanded(false);
    EXPECT_EQ(session.writes, 0);
}

TEST(ExpandableText, EditorWritesReachTheCaller)
{
    ExpandableText text(u"Notes"_s);
    QStringList edits;
    QObject::connect(&text, &ExpandableText::textEdited, [&](const QString &t) { edits << t; });
    text.setText(u"a"_s);
    text.edit(u"ab"_s);
    text.edit(u"ab"_s);
    EXPECT_EQ(edits, QStringList{u"ab"_s});
    EXPECT_EQ(text.text(), u"ab"_s);
}

TEST(Accessibility, RestingTextAndContentAreButtonsWithADefaultAction)
{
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
    EXPECT_TRUE(action->actionNames().isEmpty());
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(field.editing());
    field.setEnabled(true);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(field.editing());

    ExpandableText text(u"Consignes"_s);
    text.setText(u" \n "_s);
    QAccessibleInterface *content = QAccessible::queryAccessibleInterface(text.content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->role(), QAccessible::Button);
    // The inner widgets are hidden from assistive tools, so that the content is met as one button
    // rather than as a button with a label or preview inside.
    EXPECT_EQ(content->childCount(), 0);
    EXPECT_EQ(content->text(QAccessible::Name), u"Consignes"_s);
    EXPECT_EQ(content->text(QAccessible::Value), u"Empty"_s);
    EXPECT_EQ(content->text(QAccessible::Description), u"Opens the expanded editor"_s);
    content->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(text.expanded());

    FA icon(u"plus"_s, 12);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&icon)->state().invisible);
}
