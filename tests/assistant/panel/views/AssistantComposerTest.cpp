/*
 * Drives the prompt editor and the composer around it as live widgets, through key, input method,
 * clipboard and click events, then reads the shared draft and the emitted signals. Text travels
 * both ways: typing in the editor reaches the draft, and replacing the draft's text reloads the
 * editor. Each test builds the draft before the widget that refers to it, so the draft is
 * destroyed last. Whether sending is possible depends on readiness, text, attachments and the busy
 * state together, so the composer test changes these one after another and its steps build on each
 * other.
 */
#include "assistant/panel/views/AssistantComposer.h"

#include "assistant/panel/AssistantDraft.h"
#include "assistant/panel/views/AssistantPromptEditor.h"
#include "assistant/panel/views/CircleButton.h"
#include "model/L10n.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// The id stays as AssistantDocument sets it, because the removal test compares ids and not names.
AssistantDocument document(const QString &name, bool truncated = false)
{
    AssistantDocument d;
    d.name = name;
    d.text = u"texte"_s;
    d.truncated = truncated;
    return d;
}

// Whether the character at position carries the spelling underline.
bool underlined(const AssistantPromptEditor &editor, int position)
{
    // The layout counts from the start of its block, the cursor from the start of the document. In
    // "ab\ncd", position 4 lies in the block that starts at 3, so it becomes 1.
    const QTextBlock block = editor.document()->findBlock(position);
    const int at = position - block.position();
    // These are the extra formats laid over the text for display. They are not part of the
    // document's own character formats, so reading the format at a cursor would miss them.
    for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
        // The end is exclusive: a range with start 4 and length 5 covers 4 to 8, and 9 is outside.
        if (at >= r.start && at < r.start + r.length &&
            r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            return true;
    }
    return false;
}

} // namespace

// Short and empty texts, texts near the upper bound and a trailing line feed are measured at one
// fixed width, since the width decides where lines wrap.
TEST(AssistantPromptEditor, HeightFollowsTheTextWithinItsBounds)
{
    AssistantDraft draft;
    AssistantPromptEditor editor(draft);
    const qreal width = 300;
    struct Case
    {
        const char *name;
        QString text;
        qreal expected; // 0: measured, between the bounds
    };
    // Seven line feeds make eight lines and must stay strictly below the maximum, while eight line
    // feeds must give exactly the maximum. The row of 2001 units has no line feed at all, so its
    // length alone has to lead there.
    const Case cases[] = {
        {"empty", u""_s, AssistantPromptEditor::minimumHeight},
        {"seven line feeds are measured", u"a\n"_s.repeated(7) + u"a"_s, 0},
        {"the eighth gives the maximum", u"a\n"_s.repeated(8),
         AssistantPromptEditor::maximumHeight},
        {"2001 units without line feeds", QString(2001, u'a'),
         AssistantPromptEditor::maximumHeight},
        {"one line", u"Bonjour"_s, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor.setPlainText(c.text);
        const qreal height = editor.preferredHeight(width);
        if (c.expected > 0) {
            EXPECT_EQ(height, c.expected);
        } else {
            // The lower bound is inclusive because a single line may need no more than the
            // minimum; the upper one is strict, so a measured text can't pass by hitting the
            // maximum.
            EXPECT_GE(height, AssistantPromptEditor::minimumHeight);
            EXPECT_LT(height, AssistantPromptEditor::maximumHeight);
        }
    }
    editor.setPlainText(u"Deux lignes\nici"_s);
    const qreal two = editor.preferredHeight(width);
    // The final line feed opens an empty third line. It must add height, or the cursor would sit
    // on a line without room.
    editor.setPlainText(u"Deux lignes\nici\n"_s);
    EXPECT_GT(editor.preferredHeight(width), two);
}

TEST(AssistantPromptEditor, ReturnSendsAndModifiersBreakTheLine)
{
    AssistantDraft draft;
    AssistantPromptEditor editor(draft);
    editor.show();
    QSignalSpy submits(&editor, &AssistantPromptEditor::submitRequested);
    editor.setPlainText(u"abc"_s);
    // setPlainText leaves the cursor at the start, so without this move the line breaks below
    // would land before "abc".
    editor.moveCursor(QTextCursor::End);

    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(submits.size(), 1);
    EXPECT_EQ(editor.toPlainText(), u"abc"_s);
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(submits.size(), 2);
    // Each of the three modifiers adds one line feed and no submit, hence "abc" followed by three
    // of them.
    for (auto modifier : {Qt::ShiftModifier, Qt::AltModifier, Qt::MetaModifier}) {
        QTest::keyClick(&editor, Qt::Key_Return, modifier);
    }
    EXPECT_EQ(submits.size(), 2);
    // toPlainText turns paragraph and line separators alike into line feeds, so this holds
    // whichever of the two the editor inserts.
    EXPECT_EQ(editor.toPlainText(), u"abc\n\n\n"_s);
    EXPECT_EQ(draft.text(), u"abc\n\n\n"_s);

    // An input method composing keeps Return for itself.
    QInputMethodEvent compose(u"ka"_s, {});
    // The event carries preedit text without a commit. sendEvent delivers it before returning, so
    // composing() can be read at once.
    QApplication::sendEvent(&editor, &compose);
    EXPECT_TRUE(editor.composing());
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(submits.size(), 2);
    // Empty preedit text together with a commit string ends the composition, and Return belongs to
    // the editor again.
    QInputMethodEvent commit;
    commit.setCommitString(u"か"_s);
    QApplication::sendEvent(&editor, &commit);
    EXPECT_FALSE(editor.composing());

    editor.setDisabled(true);
    // Taken after the commit, so the comparison includes the composed character and shows just
    // what Return does in a disabled editor.
    const QString before = editor.toPlainText();
    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(submits.size(), 2);
    EXPECT_EQ(editor.toPlainText(), before);
}

TEST(AssistantPromptEditor, FollowsTheDraftAndPastesPlainText)
{
    AssistantDraft draft;
    AssistantPromptEditor editor(draft);
    editor.resize(300, 26);
    editor.show();
    int revision = draft.revision();
    QTest::keyClicks(&editor, u"Salut"_s);
    EXPECT_EQ(draft.text(), u"Salut"_s);
    // Typed text already stands in the editor, so it must not count as a new revision; a reload at
    // each key would disturb the cursor.
    EXPECT_EQ(draft.revision(), revision);

    draft.replace(u"Une ligne\nune autre\net encore\n"_s, false);
    EXPECT_EQ(editor.toPlainText(), draft.text());
    // A reload puts the cursor behind the last character, so typing goes on at the end of the new
    // text.
    EXPECT_EQ(editor.textCursor().position(), draft.text().size());
    EXPECT_GT(editor.lastHeight(), AssistantPromptEditor::minimumHeight);
    // A widget's height is a whole number while lastHeight is a qreal, hence the conversion, which
    // drops any fraction.
    EXPECT_EQ(editor.height(), int(editor.lastHeight()));
    draft.replace(u""_s, false);
    EXPECT_EQ(editor.toPlainText(), u""_s);
    // Emptying the draft must bring the height back down; an editor that just grows would fail
    // here.
    EXPECT_EQ(editor.lastHeight(), AssistantPromptEditor::minimumHeight);

    auto *styled = new QMimeData; // the clipboard takes it
    styled->setHtml(u"<b>gras</b>"_s);
    styled->setText(u"gras"_s);
    QApplication::clipboard()->setMimeData(styled);
    editor.paste();
    EXPECT_EQ(editor.toPlainText(), u"gras"_s);
    // The plain text would read "gras" even if the bold had been kept, so the formatting is
    // checked in the HTML as well.
    EXPECT_FALSE(editor.document()->toHtml().contains(u"font-weight:700"_s));
}

TEST(AssistantPromptEditor, UnderlinesMisspellingsUpTo4000Units)
{
    // The misspelling and the expected underlines are French, so the language is set before the
    // editor exists.
    L10n::Scope french(u"fr"_s);
    AssistantDraft draft;
    AssistantPromptEditor editor(draft);
    editor.resize(300, 26);
    editor.show();
    const QString sentence = u"Les élvès d’aujourd’hui lisent "_s;
    const int wrong = int(sentence.indexOf(u"élvès"_s));
    draft.replace(sentence, false);
    EXPECT_TRUE(editor.spellChecking());
    EXPECT_TRUE(underlined(editor, wrong));
    // The word has five letters, so the last one is at wrong + 4. Both ends are checked to show
    // that the underline spans the whole word.
    EXPECT_TRUE(underlined(editor, wrong + 4));
    EXPECT_FALSE(underlined(editor, 0));
    // The typographic apostrophe sits inside a correct word. Splitting there would leave "aujourd"
    // to be checked by itself and underlined.
    EXPECT_FALSE(underlined(editor, int(sentence.indexOf(u"aujourd"_s))));

    // Loaded from the draft at the limit, then one more unit typed, then one erased.
    const QString atLimit = sentence + QString(4000 - sentence.size(), u'x');
    draft.replace(atLimit, false);
    EXPECT_TRUE(editor.spellChecking());
    EXPECT_TRUE(underlined(editor, wrong));
    // The reload left the cursor at the end, so the key makes 4001 units without changing the
    // misspelled word. Its underline must go all the same.
    QTest::keyClick(&editor, Qt::Key_Y);
    EXPECT_EQ(draft.text().size(), 4001);
    EXPECT_FALSE(editor.spellChecking());
    EXPECT_FALSE(underlined(editor, wrong));
    // Back at 4000 units, the earlier word must be checked again although the edit happened far
    // behind it.
    QTest::keyClick(&editor, Qt::Key_Backspace);
    EXPECT_TRUE(editor.spellChecking());
    EXPECT_TRUE(underlined(editor, wrong));

    // The limit is now crossed by a reload in both directions, where the steps before crossed it
    // by typing.
    draft.replace(atLimit + u"zz"_s, false);
    EXPECT_FALSE(editor.spellChecking());
    EXPECT_FALSE(underlined(editor, wrong));
    draft.replace(sentence, false);
    EXPECT_TRUE(editor.spellChecking());
    EXPECT_TRUE(underlined(editor, wrong));
}

TEST(AssistantPromptEditor, SuggestionFromTheMenuReplacesTheWordAsOneUndoStep)
{
    L10n::Scope french(u"fr"_s);
    AssistantDraft draft;
    AssistantPromptEditor editor(draft);
    editor.resize(400, 60);
    editor.show();
    // Inserted through the cursor, not with setPlainText, which would reset the undo history; the
    // undo steps below start from this text.
    editor.insertPlainText(u"Les élvès lisent"_s);
    // Gives the point two pixels right of the cursor's middle, so that it falls on the character
    // after the position. In this text 12 lies in "lisent" and 6 in "élvès".
    const auto pointAt = [&](int position) {
        QTextCursor c(editor.document());
        c.setPosition(position);
        return editor.cursorRect(c).center() + QPoint(2, 0);
    };

    // The menu over a correct word serves as the baseline for the standard entries.
    std::unique_ptr<QMenu> correct(editor.createContextMenu(pointAt(12)));
    const QList<QAction *> standard = correct->actions();
    ASSERT_FALSE(standard.isEmpty());

    std::unique_ptr<QMenu> menu(editor.createContextMenu(pointAt(6)));
    const QList<QAction *> actions = menu->actions();
    const auto texts = [](const QList<QAction *> &list) {
        QStringList out;
        for (const QAction *a : list)
            out << a->text();
        return out;
    };
    // Suggestions, a separator, then the standard menu the correct word gets alone.
    const qsizetype lead = actions.size() - standard.size();
    // At least one suggestion and the separator have to come before the standard part.
    ASSERT_GE(lead, 2);
    EXPECT_TRUE(actions[lead - 1]->isSeparator());
    // Each menu is built anew, so the entries are compared by their text and not by pointer.
    EXPECT_EQ(texts(actions.mid(lead)), texts(standard));
    QAction *suggestion = nullptr;
    for (QAction *a : actions) {
        // The search ends at the first separator, so a standard entry can't be taken for a
        // suggestion.
        if (a->isSeparator())
            break;
        if (a->text() == u"élèves"_s)
            suggestion = a;
    }
    ASSERT_NE(suggestion, nullptr);
    suggestion->trigger();
    EXPECT_EQ(editor.toPlainText(), u"Les élèves lisent"_s);
    EXPECT_EQ(draft.text(), u"Les élèves lisent"_s);
    EXPECT_FALSE(underlined(editor, 6));

    // One undo must restore the whole misspelled word. If removal and insertion were separate
    // steps, it would stop between them with the word gone.
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), u"Les élvès lisent"_s);
    EXPECT_EQ(draft.text(), u"Les élvès lisent"_s);
    editor.redo();
    EXPECT_EQ(editor.toPlainText(), u"Les élèves lisent"_s);

    // A menu opened on a text the draft has since replaced leaves the new text alone.
    editor.undo();
    std::unique_ptr<QMenu> stale(editor.createContextMenu(pointAt(6)));
    // In the old text the word covers offsets 4 to 8; in the new one those hold "ieurs" of
    // "Plusieurs". Replacing by the remembered offsets would give "Plusélèves élvès écrivent".
    draft.replace(u"Plusieurs élvès écrivent"_s, false);
    for (QAction *a : stale->actions()) {
        if (a->text() == u"élèves"_s)
            a->trigger();
    }
    EXPECT_EQ(editor.toPlainText(), u"Plusieurs élvès écrivent"_s);
}

// Goes through the conditions for sending one at a time, then through the busy state, where the
// same button stops the request.
TEST(AssistantComposer, SendButtonStatesAndPlaceholder)
{
    AssistantDraft draft;
    AssistantComposer composer(draft);
    QSignalSpy submits(&composer, &AssistantComposer::submitRequested);
    EXPECT_FALSE(composer.sendButton()->isEnabled());
    EXPECT_EQ(composer.placeholder(), u"Décrivez ce que vous souhaitez…"_s);

    composer.setReady(true);
    // The composer is ready now, but blanks and line feeds don't count as text, so the button
    // stays disabled.
    draft.replace(u"  \n "_s, false);
    EXPECT_FALSE(composer.sendButton()->isEnabled());
    // A document is enough to send without visible text, and the placeholder then calls the
    // instruction optional.
    composer.setAttachments({document(u"cours.pdf"_s)});
    EXPECT_TRUE(composer.sendButton()->isEnabled());
    EXPECT_EQ(composer.placeholder(), u"Ajoutez une consigne (facultatif)…"_s);

    composer.setAttachments({});
    draft.replace(u"Bonjour"_s, false);
    EXPECT_TRUE(composer.sendButton()->isEnabled());
    EXPECT_EQ(composer.sendButton()->icon(), u"arrow.up"_s);

    // Busy: stop, enabled even without text; the rest is disabled.
    draft.replace(u""_s, false);
    // Attached before the busy state starts, so that there are chips whose remove buttons can be
    // checked.
    composer.setAttachments({document(u"a.pdf"_s), document(u"b.docx"_s, true)});
    composer.setBusy(true);
    EXPECT_EQ(composer.sendButton()->icon(), u"stop.fill"_s);
    EXPECT_TRUE(composer.sendButton()->isEnabled());
    EXPECT_EQ(composer.sendButton()->accessibleName(), u"Arrêter"_s);
    EXPECT_FALSE(composer.attachButton()->isEnabled());
    EXPECT_TRUE(composer.editor()->isReadOnly());
    for (QWidget *remove : composer.chipRemoveButtons())
        EXPECT_FALSE(remove->isEnabled());
    // Stopping emits the same submitRequested signal as sending; whoever receives it tells the two
    // apart by the busy state.
    composer.sendButton()->click();
    EXPECT_EQ(submits.size(), 1);

    composer.setBusy(false);
    EXPECT_FALSE(composer.editor()->isReadOnly());
    for (QWidget *remove : composer.chipRemoveButtons())
        EXPECT_TRUE(remove->isEnabled());
}

TEST(AssistantComposer, ChipsRemoveAndDropsTakeOnlyFiles)
{
    AssistantDraft draft;
    AssistantComposer composer(draft);
    // Two documents share one name, so a removal that went by name could not tell which one was
    // meant.
    const QList<AssistantDocument> documents{document(u"a.pdf"_s), document(u"a.pdf"_s)};
    composer.setAttachments(documents);
    EXPECT_EQ(composer.chipNames(), (QStringList{u"a.pdf"_s, u"a.pdf"_s}));
    QSignalSpy removes(&composer, &AssistantComposer::removeRequested);
    ASSERT_EQ(composer.chipRemoveButtons().size(), 2);
    qobject_cast<QAbstractButton *>(composer.chipRemoveButtons()[1])->click();
    ASSERT_EQ(removes.size(), 1);
    // The id shows that the second chip reported its own document and not the first of the same
    // name.
    EXPECT_EQ(removes[0][0].value<AssistantDocument>().id, documents[1].id);

    QSignalSpy drops(&composer, &AssistantComposer::filesDropped);
    const int focus = draft.focusRequest();
    const QUrl web(u"https://exemple.fr/cours.pdf"_s);
    const QUrl file = QUrl::fromLocalFile(u"/tmp/cours.pdf"_s);
    EXPECT_FALSE(composer.dropURLs({web}));
    // In a mixed drop the web address is left out and the local file goes through.
    EXPECT_TRUE(composer.dropURLs({web, file}));
    // A count of one also shows that the refused drop before it emitted nothing.
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops[0][0].value<QList<QUrl>>(), QList<QUrl>{file});
    EXPECT_EQ(draft.focusRequest(), focus + 1);
    composer.setBusy(true);
    // A busy composer refuses even a local file, and the signal count must stay where it was.
    EXPECT_FALSE(composer.dropURLs({file}));
    EXPECT_EQ(drops.size(), 1);
}
