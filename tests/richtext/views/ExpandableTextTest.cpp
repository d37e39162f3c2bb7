/*
 * Exercises ExpandableText, a field that shows a Markdown preview or a prompt and opens a larger
 * editor when clicked. The field finds its environment through the window it lives in; fakes
 * installed there record the editors opened, the presence widgets made and the writes to the
 * shared editing state. setText brings text in from outside and edit brings it from the editor,
 * and the tests keep the two apart. The accessibility test opens the field without a mouse.
 */
#include "richtext/views/ExpandableText.h"

#include "model/L10n.h"
#include "richtext/views/ExpandableTextEnvironment.h"
#include "richtext/views/NativeMarkdownPreview.h"
#include "style/FA.h"
#include "style/GrowingTextEdit.h"
#include "style/IconButton.h"
#include "style/LazyTextField.h"
#include "style/StudioField.h"
#include "support/style/WidgetInput.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// writes counts only calls to the setter, so a test can assign field directly to play another
// participant without changing the count.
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

// A null session means no collaboration. openEditor only records the field, so expanding it in a
// test opens no editor, and the presence label belongs to the parent it is given.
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

// Text made only of spaces, tabs and newlines counts as empty: the stack shows the prompt and the
// accessible value says "Empty". With real text that value is the raw Markdown, stars included,
// not the rendered form.
TEST(ExpandableText, BlankTextShowsThePromptAndAnnouncesEmpty)
{
    L10n::Scope en(u"en"_s);
    ExpandableText text(u"Consignes"_s);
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

// Renders are counted to show when the work is skipped. Blank text hides the preview without
// clearing what it rendered, so going from the Markdown to blank and back still leaves the count
// at 1; only different text raises it.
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
    heading.setPosition(2);
    EXPECT_GT(heading.charFormat().font().pixelSize(), 14);
    EXPECT_EQ(heading.charFormat().fontWeight(), QFont::DemiBold);
    QTextCursor bold(doc.findBlockByNumber(1));
    // A cursor's charFormat describes the character before it. In "Du gras" the bold begins at
    // offset 3, so offset 4 is the first to read it; offset 3 would read the space.
    bold.setPosition(doc.findBlockByNumber(1).position() + 4);
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    EXPECT_NE(doc.findBlockByNumber(2).textList(), nullptr);
    // Both items must belong to the same list object, or they would be laid out as two lists of
    // one item.
    EXPECT_EQ(doc.findBlockByNumber(2).textList(), doc.findBlockByNumber(3).textList());
    EXPECT_EQ(doc.findBlockByNumber(4).textList(), nullptr);

    text.setText(markdown);
    text.setText(u"   "_s);
    text.setText(markdown);
    EXPECT_EQ(preview->renders(), 1);
    text.edit(u"autre"_s);
    EXPECT_EQ(preview->renders(), 2);
}

// A field filled before its first show keeps the preview it made for its window's environment:
// made again on the show, the text was laid out twice, and the preview dropped a turn later laid
// the field's card out once more. A field filled outside any window gets its window's preview.
TEST(ExpandableText, APreviewIsMadeOnceForTheEnvironmentItIsShownIn)
{
    // Counts the previews asked of the window's environment and leaves their making to the base
    // class.
    struct Previews : FakeEnvironment
    {
        int made = 0;
        MarkdownPreviewView *createPreview(QWidget *parent) override
        {
            ++made;
            return ExpandableTextEnvironment::createPreview(parent);
        }
    };
    // Declared before the window so that it is destroyed after it; the window and its child fields
    // refer to the environment by pointer.
    Previews env;
    QWidget window;
    ExpandableTextEnvironment::install(&window, &env);
    auto *inside = new ExpandableText(u"Description"_s, {}, std::nullopt, &window);
    inside->setText(u"Un **texte**"_s);
    // A QPointer turns null if the preview is deleted, so the comparison after the show also
    // detects a preview that was dropped and replaced.
    const QPointer<MarkdownPreviewView> first = inside->preview();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(env.made, 1);

    // Without a parent there is no window to supply an environment, so this first preview does not
    // touch env.made. Moving the field into the window brings the count to 2.
    auto *outside = new ExpandableText(u"Consignes"_s);
    outside->setText(u"Lire"_s);
    // Used only for its address, because the preview may already be deleted when the two are
    // compared.
    MarkdownPreviewView *standalone = outside->preview();
    outside->setParent(&window);
    window.show();
    // Lets work queued by the show run, since a late replacement of the preview would otherwise go
    // unseen.
    QApplication::processEvents();
    EXPECT_EQ(inside->preview(), first.data());
    EXPECT_EQ(static_cast<NativeMarkdownPreview *>(first.data())->renders(), 1);
    EXPECT_NE(outside->preview(), standalone);
    EXPECT_EQ(env.made, 2);
}

// Both ways in, the content and the button, must expand the field and ask the environment for the
// editor once each.
TEST(ExpandableText, ClickOnContentOrButtonOpensTheEditor)
{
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
    // Picks the widget that really receives a click at the centre, which has to be something lying
    // over the preview.
    QWidget *hit = text->content()->childAt(text->content()->rect().center());
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit, text->preview()); // the click never reaches the preview
    click(hit, hit->rect().center());
    EXPECT_TRUE(text->expanded());
    EXPECT_EQ(env.opened, QList<ExpandableText *>{text});
    // Closes the field so that the button click is a real change; together the steps give the
    // signals true, false, true.
    text->setExpanded(false);
    click(text->expandButton());
    EXPECT_TRUE(text->expanded());
    EXPECT_EQ(env.opened.size(), 2);
    EXPECT_EQ(changes, (QList<bool>{true, false, true}));
    EXPECT_TRUE(env.presences.isEmpty()); // no focus: no presence
}

// Expanding writes the field's focus name to the session and collapsing clears it, but only if the
// session still holds that name. Otherwise closing this field would erase the focus of another
// one.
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
    session.field = u"moment:M1:notes"_s; // another field took the focus meanwhile
    text->setExpanded(false);
    EXPECT_EQ(session.field, std::optional<QString>(u"moment:M1:notes"_s));

    // Starts the count again after the writes made above. A field without a focus name must leave
    // the session alone both when it opens and when it closes.
    session.writes = 0;
    auto *unnamed = new ExpandableText(u"Notes"_s, {}, std::nullopt, &window);
    unnamed->setExpanded(true);
    unnamed->setExpanded(false);
    EXPECT_EQ(session.writes, 0);
}

// textEdited reports only changes made in the editor. setText stays silent, which keeps a caller
// from hearing its own update, and a second edit with the same text is dropped.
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

// Assistive tools see the content as a single button: no children, the title as its name, the text
// or "Empty" as its value.
TEST(Accessibility, ExpandableContentIsAButtonWithADefaultAction)
{
    L10n::Scope en(u"en"_s);
    ExpandableText text(u"Consignes"_s);
    text.setText(u" \n "_s);
    QAccessibleInterface *content = QAccessible::queryAccessibleInterface(text.content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->role(), QAccessible::Button);
    EXPECT_EQ(content->childCount(), 0);
    EXPECT_EQ(content->text(QAccessible::Name), u"Consignes"_s);
    EXPECT_EQ(content->text(QAccessible::Value), u"Empty"_s);
    EXPECT_EQ(content->text(QAccessible::Description), u"Opens the expanded editor"_s);
    // Pressing through the accessibility interface has to expand the field just as a click does.
    content->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(text.expanded());

    // The icon is reported as invisible so that a screen reader passes over it.
    FA icon(u"plus"_s, 12);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&icon)->state().invisible);
}
