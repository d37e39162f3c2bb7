/*
 * Drives the Markdown editor controller against an in-memory text surface and compares the text
 * and selection it leaves. Most cases are written as one marked string, which parse splits into
 * text and selection and Buffer::marked joins again for the comparison. The controller acts on
 * whatever surface setTextView gave it, so that call comes before any action. Formulas take two
 * steps: the math action records the selection as a request, and insertFormula later replaces that
 * range and clears the request. The last tests cover the shortcuts and names of the actions.
 */
#include "richtext/MarkdownEditorController.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

// The text written with a caret "|" or a selection "[…]".
struct Marked
{
    QString text;
    TextRange selection;
};

// Splits a marked string into text and selection. A caret is looked for first; without one the
// string must hold both brackets. "un [mot] ici" has them at 3 and 7, which gives the text "un mot
// ici" and the selection {3, 3}.
Marked parse(const QString &marked)
{
    Marked m;
    m.text = marked;
    const qsizetype caret = marked.indexOf(u'|');
    if (caret >= 0) {
        m.text.remove(caret, 1);
        m.selection = {caret, 0};
        return m;
    }
    const qsizetype open = marked.indexOf(u'[');
    const qsizetype close = marked.lastIndexOf(u']');
    // The closing bracket goes first, because removing the opening one would shift its index.
    m.text.remove(close, 1).remove(open, 1);
    m.selection = {open, close - open - 1};
    return m;
}

// The inverse of parse. The closing bracket is inserted first so that the start position still
// holds: {3, 3} puts "]" at 6 and then "[" at 3.
QString marked(const QString &text, TextRange selection)
{
    if (selection.length == 0)
        return QString(text).insert(selection.location, u'|');
    return QString(text).insert(selection.end(), u']').insert(selection.location, u'[');
}

// A surface without a widget, which also counts the accepted replacements and the focus calls.
class Buffer : public MarkdownEditSurface
{
public:
    explicit Buffer(const Marked &m)
        : m_text(m.text)
        , m_selection(m.selection)
    {
    }
    QString text() const override { return m_text; }
    TextRange selection() const override { return m_selection; }
    // The selection is stored as given, so it has to refer to the text after the replacement. A
    // refused change returns false and leaves text, selection and count alone.
    bool replace(TextRange range, const QString &replacement, TextRange selection) override
    {
        if (readOnly)
            return false;
        m_text.replace(range.location, range.length, replacement);
        m_selection = selection;
        ++changes;
        return true;
    }
    void focus() override { ++focused; }
    // The qualified name is needed because this member hides the free function of the same name.
    QString marked() const { return lumetra::marked(m_text, m_selection); }

    bool readOnly = false;
    int changes = 0;
    int focused = 0;

private:
    QString m_text;
    TextRange m_selection;
};

struct ActionCase
{
    MarkdownAction action;
    const char16_t *before;
    const char16_t *after;
};

// Brackets in the texts below mark the selection, so no case writes a literal bracket except
// the link one, which is checked separately.
TEST(MarkdownEditorController, ActionsOnTextAndSelection)
{
    // With nothing selected, a placeholder is inserted and selected, so that typing replaces it.
    // Bold adds its marks even around text that is already bold, as the four asterisks show. Blank
    // lines inside a selection become items too and take a number: a, an empty line and b give 1,
    // 2 and 3. On a line of only white space the white space is replaced.
    const ActionCase cases[] = {
        {MarkdownAction::bold, u"|", u"**[texte en gras]**"},
        {MarkdownAction::bold, u"un [mot] ici", u"un **[mot]** ici"},
        {MarkdownAction::bold, u"**[a]**", u"****[a]****"},
        {MarkdownAction::italic, u"a|b", u"a*[texte en italique]*b"},
        {MarkdownAction::italic, u"[x]", u"*[x]*"},
        {MarkdownAction::list, u"[a\n\nb]", u"[- a\n- \n- b]"},
        {MarkdownAction::orderedList, u"[a\n\nb]", u"[1. a\n2. \n3. b]"},
        {MarkdownAction::heading, u"  |  ", u"## [Titre]"},
        {MarkdownAction::heading, u"x\nmi|lieu\ny", u"x\n[## milieu]\ny"},
        {MarkdownAction::quote, u"|", u"> [citation]"},
        {MarkdownAction::list, u"|", u"- [élément de liste]"},
        {MarkdownAction::orderedList, u"\t|", u"1. [élément de liste]"},
        // The selection ends just after a line break: the next line is not taken.
        {MarkdownAction::quote, u"[a\n]b", u"[> a]\nb"},
        // Partial selection of two lines prefixes both whole lines and keeps the terminator.
        {MarkdownAction::list, u"o[ne\ntw]o\n", u"[- one\n- two]\n"},
    };
    for (const ActionCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.before).toStdString());
        Buffer buffer(parse(QString::fromUtf16(c.before)));
        MarkdownEditorController controller;
        controller.setTextView(&buffer);
        controller.perform(c.action);
        EXPECT_EQ(buffer.marked(), QString::fromUtf16(c.after));
        // Text and selection have to arrive in a single replacement, not in several steps.
        EXPECT_EQ(buffer.changes, 1);
        EXPECT_EQ(buffer.focused, 1);
    }
}

TEST(MarkdownEditorController, LinkSelectsTheAddress)
{
    // The selection is given as numbers because the results contain literal brackets. In the first
    // case "voir " takes 5 characters and "[site](" 7, so the selected address starts at 12 and is
    // 8 long.
    struct Case
    {
        const char16_t *text;
        TextRange selection;
        const char16_t *result;
    } cases[] = {
        {u"voir site ici", {5, 4}, u"voir [site](https://) ici"},
        {u"", {0, 0}, u"[texte du lien](https://)"},
    };
    for (const Case &c : cases) {
        Buffer buffer({QString::fromUtf16(c.text), c.selection});
        MarkdownEditorController controller;
        controller.setTextView(&buffer);
        controller.perform(MarkdownAction::link);
        EXPECT_EQ(buffer.text(), QString::fromUtf16(c.result));
        EXPECT_EQ(buffer.text().mid(buffer.selection().location, buffer.selection().length),
                  u"https://"_s);
    }
}

TEST(MarkdownEditorController, ReturnContinuesAndEndsLists)
{
    // A new item repeats the indent and the delimiter and counts up, so "  12) item" is followed
    // by "  13) ". On an item without text the marker is removed and the indent kept, which ends
    // the list. Text after the caret counts as content, so "- |abc" is split instead. A marker
    // without a following space, a selection, or a caret before the marker is not handled.
    struct Case
    {
        const char16_t *before;
        const char16_t *after; // null: not handled, text untouched
    } cases[] = {
        {u"- item|", u"- item\n- |"},
        {u"  12) item|", u"  12) item\n  13) |"},
        {u"9. neuf|", u"9. neuf\n10. |"},
        {u"* a|\nsuite", u"* a\n* |\nsuite"},
        {u"- |", u"|"},
        {u"avant\n- |\naprès", u"avant\n|\naprès"},
        {u"  - |", u"  |"},
        {u"- |abc", u"- \n- |abc"},
        {u"-item|", nullptr},
        {u"texte|", nullptr},
        {u"[- item]", nullptr},
        {u"|- item", nullptr},
        // No successor in 64 bits: the marker is repeated, nothing is lost.
        {u"9223372036854775807. a|", u"9223372036854775807. a\n9223372036854775807. |"},
        {u"99999999999999999999. a|", u"99999999999999999999. a\n99999999999999999999. |"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.before).toStdString());
        const Marked start = parse(QString::fromUtf16(c.before));
        Buffer buffer(start);
        MarkdownEditorController controller;
        controller.setTextView(&buffer);
        const bool handled = controller.continueList();
        EXPECT_EQ(handled, c.after != nullptr);
        // A call that was not handled must leave the selection as it was, not only the text.
        EXPECT_EQ(buffer.marked(),
                  c.after ? QString::fromUtf16(c.after) : marked(start.text, start.selection));
    }
}

TEST(MarkdownEditorController, FormulaCaptureFromTheRequestedSelection)
{
    // White space around the selection and the code is dropped along with the dollar signs. Double
    // dollars on both sides make a block, but "$$" alone is an empty inline formula, and text
    // without dollars is taken as it is.
    struct Case
    {
        const char16_t *selected;
        const char16_t *code;
        bool block;
    } cases[] = {
        {u"$x^2$", u"x^2", false},         {u"$$\n\\sum x\n$$", u"\\sum x", true},
        {u"x+1", u"x+1", false},           {u"$$", u"", false},
        {u"  $a$  ", u"a", false},         {u"$$ a $$", u"a", true},
        {u"$\\alpha$", u"\\alpha", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.selected).toStdString());
        const QString selected = QString::fromUtf16(c.selected);
        // "avant " is 6 characters long, so the selection starts at 6.
        Buffer buffer({u"avant "_s + selected + u" après"_s, {6, selected.size()}});
        MarkdownEditorController controller;
        controller.setTextView(&buffer);
        EXPECT_EQ(controller.selectedFormula(), (MarkdownEditorController::Formula{}))
            << "no request yet";
        // The action only records the selected range; selectedFormula reads the code from that
        // range afterwards.
        controller.perform(MarkdownAction::math);
        ASSERT_EQ(controller.mathRequest(), (TextRange{6, selected.size()}));
        EXPECT_EQ(controller.selectedFormula(),
                  (MarkdownEditorController::Formula{QString::fromUtf16(c.code), c.block}));
        EXPECT_EQ(buffer.changes, 0) << "the math action inserts nothing";
    }
}

TEST(MarkdownEditorController, InsertFormulaInlineAndBlock)
{
    // A block formula stands in a paragraph of its own: between ab and cd it gets a blank line on
    // each side, while on an already empty line or in an empty text no line breaks are added
    // around it. The last case shows that the old dollar signs go with the selection instead of
    // ending up around the new formula.
    struct Case
    {
        const char16_t *before;
        bool block;
        const char16_t *after;
    } cases[] = {
        {u"a [y] b", false, u"a $x$| b"},      {u"ab|cd", true, u"ab\n\n$$\nx\n$$|\n\ncd"},
        {u"|", true, u"$$\nx\n$$|"},           {u"ab\n|\ncd", true, u"ab\n$$\nx\n$$|\ncd"},
        {u"[$\\alpha$]", true, u"$$\nx\n$$|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.before).toStdString());
        Buffer buffer(parse(QString::fromUtf16(c.before)));
        MarkdownEditorController controller;
        controller.setTextView(&buffer);
        controller.perform(MarkdownAction::math);
        int signals_ = 0;
        // Connected after the math action, so the count covers only the change that insertFormula
        // makes when it clears the request.
        QObject::connect(&controller, &MarkdownEditorController::mathRequestChanged,
                         [&] { ++signals_; });
        controller.insertFormula(u"x"_s, c.block);
        EXPECT_EQ(buffer.marked(), QString::fromUtf16(c.after));
        EXPECT_FALSE(controller.mathRequest());
        EXPECT_EQ(signals_, 1);
    }
}

TEST(MarkdownEditorController, StaleRequestOrMissingViewChangesNothing)
{
    Buffer buffer(parse(u"abc [def]"_s));
    MarkdownEditorController controller;
    controller.setTextView(&buffer);
    controller.perform(MarkdownAction::math);
    // The request covers {4, 3} and so ends at 7, but only 2 characters remain. QString::replace
    // cuts the length 9 off at the end of the text.
    buffer.replace({0, 9}, u"ab"_s, {2, 0}); // the text shrank under the request
    // The edit made by the test itself has counted as a change.
    buffer.changes = 0;
    EXPECT_EQ(controller.selectedFormula(), (MarkdownEditorController::Formula{}));
    controller.insertFormula(u"x"_s, false);
    EXPECT_EQ(buffer.text(), u"ab"_s);
    EXPECT_EQ(buffer.changes, 0);
    // The request is dropped although nothing could be inserted, so it cannot apply to a later
    // text.
    EXPECT_FALSE(controller.mathRequest());

    // Without a surface the actions do nothing, and math records no request either.
    controller.setTextView(nullptr);
    controller.perform(MarkdownAction::bold);
    EXPECT_FALSE(controller.continueList());
    controller.perform(MarkdownAction::math);
    EXPECT_FALSE(controller.mathRequest());
    EXPECT_EQ(buffer.changes, 0);
}

TEST(MarkdownEditorController, RefusedChangeLeavesTextAndSelection)
{
    Buffer buffer(parse(u"un [mot]"_s));
    buffer.readOnly = true;
    MarkdownEditorController controller;
    controller.setTextView(&buffer);
    // The loop includes math, which does not edit the text in any case.
    for (MarkdownAction action : MarkdownActions::allCases())
        controller.perform(action);
    EXPECT_EQ(buffer.marked(), u"un [mot]"_s);
}

TEST(MarkdownAction, ShortcutMatching)
{
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    // The modifiers have to match exactly: Ctrl+B works, but an added Shift, Alt or Meta key makes
    // it no match. The scan code is 0 where the key alone decides.
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        int key;
        quint32 scanCode;
        std::optional<MarkdownAction> action;
    } cases[] = {
        {ctrl, Qt::Key_B, 0, MarkdownAction::bold},
        {ctrl | Qt::MetaModifier, Qt::Key_B, 0, std::nullopt},
        {ctrl | Qt::AltModifier, Qt::Key_B, 0, std::nullopt},
        {ctrl | shift, Qt::Key_B, 0, std::nullopt},
        {ctrl | shift, Qt::Key_H, 0, MarkdownAction::heading},
        {ctrl, Qt::Key_H, 0, std::nullopt},
        {Qt::NoModifier, Qt::Key_B, 0, std::nullopt},
        {ctrl | shift, Qt::Key_7, 0, MarkdownAction::orderedList},
        // Shift+7 types "&" on a US layout and "7" on a French one; the key is the same.
        {ctrl | shift, Qt::Key_Ampersand, MarkdownActions::sevenKeyScanCode,
         MarkdownAction::orderedList},
        {ctrl | shift, Qt::Key_Egrave, MarkdownActions::sevenKeyScanCode,
         MarkdownAction::orderedList},
        {ctrl, Qt::Key_7, 0, std::nullopt},
        {ctrl | shift, Qt::Key_M, 0, MarkdownAction::math},
        {ctrl, Qt::Key_K, 0, MarkdownAction::link},
        {ctrl, Qt::Key_I, 0, MarkdownAction::italic},
        {ctrl | shift, Qt::Key_L, 0, MarkdownAction::list},
        {ctrl | shift, Qt::Key_Q, 0, MarkdownAction::quote},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(MarkdownActions::matching(c.modifiers, c.key, c.scanCode), c.action);
        // The same values go through a real key event, so both overloads have to agree.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0);
        EXPECT_EQ(MarkdownActions::matching(event), c.action);
    }
}

TEST(MarkdownAction, RawValuesTitlesAndLabels)
{
    // A new action changes this count, and the loop below then requires that its raw value can be
    // read back.
    ASSERT_EQ(MarkdownActions::allCases().size(), 8);
    for (MarkdownAction action : MarkdownActions::allCases())
        EXPECT_EQ(MarkdownActions::fromRawValue(MarkdownActions::rawValue(action)), action);
    // The raw value has to match in letter case as well.
    EXPECT_EQ(MarkdownActions::fromRawValue(u"Bold"_s), std::nullopt);
    EXPECT_EQ(MarkdownActions::rawValue(MarkdownAction::orderedList), u"orderedList"_s);
    EXPECT_EQ(MarkdownActions::shortcutLabel(MarkdownAction::bold), u"Ctrl+B"_s);
    EXPECT_EQ(MarkdownActions::shortcutLabel(MarkdownAction::heading), u"Ctrl+Shift+H"_s);
    EXPECT_EQ(MarkdownActions::shortcutLabel(MarkdownAction::orderedList), u"Ctrl+Shift+7"_s);
}

} // namespace
} // namespace lumetra
