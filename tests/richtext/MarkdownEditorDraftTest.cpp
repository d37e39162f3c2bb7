/*
 * Checks the editing rules of the Markdown editor without a window or a real clock. A Sheet joins
 * a MarkdownEditorDraft to a recorded field and a hand-driven scheduler: edits go in through the
 * draft, time passes when a test advances the clock, and the resulting writes are read from the
 * stub. Two delays run through the draft tests: 300 ms from the last edit to the field write, and
 * 120 ms to a preview that has to wait. The later tests cover the stored layout, the caret shift
 * after a replacement and the formula palette.
 */
#include "richtext/MarkdownEditorDraft.h"

#include "model/L10n.h"
#include "richtext/MarkdownEditorController.h"
#include "richtext/MathPalette.h"
#include "richtext/TextSelectionShift.h"
#include "support/richtext/ManualScheduler.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace lumetra {
namespace {

using test::ManualScheduler;

// The field the editor writes to, recording every write.
struct FieldStub
{
    QString value;
    QStringList writes;
    MarkdownEditorDraft::Field binding()
    {
        // Both lambdas keep `this`, so the stub must stay at the same address for as long as the
        // draft uses the binding.
        return {[this] { return value; },
                [this](const QString &v) {
                    value = v;
                    writes.append(v);
                }};
    }
};

struct Sheet
{
    explicit Sheet(const QString &initial, EditorLayout layout = EditorLayout::split)
        : field{initial, {}}
        , draft(field.binding(), layout, clock)
    {
    }
    // Typing each character of `typed`, `gap` apart.
    void type(const QString &typed, std::chrono::milliseconds gap = 50ms)
    {
        for (QChar c : typed) {
            // Appends to the current draft, not to a copy kept here, so text merged in from
            // outside survives the next key.
            draft.edit(draft.draftText() + c);
            clock.advance(gap);
        }
    }
    // An outside change of the field (a co-editor, a sync) reaching the open editor.
    void outside(const QString &value)
    {
        field.value = value;
        draft.fieldChanged(value);
    }

    // Clock and field come before `draft` so that they are built first and destroyed last; the
    // draft is built from both, and its binding points into the field.
    ManualScheduler clock;
    FieldStub field;
    MarkdownEditorDraft draft;
};

TEST(MarkdownEditorDraft, TypingWritesOncePerPause)
{
    Sheet sheet(u""_s);
    sheet.type(u"abc"_s);
    EXPECT_TRUE(sheet.field.writes.isEmpty());
    // The keys fall at 0, 50 and 100 ms and type() returns at 150, so this reaches 350: 250 ms
    // after the last key, 50 short of the write.
    sheet.clock.advance(200ms);
    EXPECT_TRUE(sheet.field.writes.isEmpty()) << "0.25 s after the last key";
    sheet.clock.advance(50ms);
    EXPECT_EQ(sheet.field.writes, QStringList{u"abc"_s});
    EXPECT_EQ(sheet.draft.lastCommitted(), u"abc"_s);
    sheet.clock.advance(5s);
    EXPECT_EQ(sheet.field.writes.size(), 1);
    EXPECT_EQ(sheet.clock.pending(), 0u);
}

TEST(MarkdownEditorDraft, FlushWritesAtOnceAndOnlyOnce)
{
    Sheet sheet(u"x"_s);
    sheet.type(u"yz"_s, 10ms);
    sheet.draft.flush();
    EXPECT_EQ(sheet.field.writes, QStringList{u"xyz"_s});
    EXPECT_FALSE(sheet.draft.commitPending());
    EXPECT_FALSE(sheet.draft.previewPending());
    sheet.draft.flush();
    // Runs past the old deadline: a commit timer that survived the flush could show up here as
    // another write.
    sheet.clock.advance(1s);
    EXPECT_EQ(sheet.field.writes.size(), 1) << "a second flush finds nothing to write";
}

TEST(MarkdownEditorDraft, EditingBackToTheFieldWritesNothing)
{
    Sheet sheet(u"ab"_s);
    sheet.draft.edit(u"abc"_s);
    // The draft equals the field again before the pause ends, so the commit finds no difference to
    // write.
    sheet.draft.edit(u"ab"_s);
    sheet.clock.advance(1s);
    EXPECT_TRUE(sheet.field.writes.isEmpty());
}

TEST(MarkdownEditorDraft, PreviewWaitsForLongTextsAndMath)
{
    // The limit is 2000 UTF-8 bytes: one more letter still previews at once, two more make 2001
    // and wait.
    const QString long1999(1999, u'a');
    struct Case
    {
        QString draft;
        EditorLayout layout;
        // True when the text holds math or exceeds the limit and the layout isn't `write`. A lone
        // `$$` counts as math, a lone `$` doesn't. Bytes count, not characters: 1000 é fill the
        // limit, so the x after them is too much.
        bool waits;
    } cases[] = {
        {long1999, EditorLayout::split, false},
        {long1999 + u"x"_s, EditorLayout::split, false},
        {long1999 + u"xy"_s, EditorLayout::split, true},
        {QString(1000, u'é') + u"x"_s, EditorLayout::split, true}, // 2001 UTF-8 bytes
        {u"a $x$"_s, EditorLayout::split, true},
        {u"$$"_s, EditorLayout::preview, true},
        {u"5 $"_s, EditorLayout::split, false},
        {u"a $x$"_s, EditorLayout::write, false},
        {long1999 + u"xy"_s, EditorLayout::write, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.draft.left(20).toStdString() + " " +
                     EditorLayouts::rawValue(c.layout).toStdString());
        Sheet sheet(u""_s, c.layout);
        QStringList previews;
        QObject::connect(&sheet.draft, &MarkdownEditorDraft::previewTextChanged,
                         [&](const QString &p) { previews.append(p); });
        sheet.draft.edit(c.draft);
        EXPECT_EQ(sheet.draft.previewText() == c.draft, !c.waits);
        sheet.clock.advance(119ms);
        EXPECT_EQ(sheet.draft.previewText() == c.draft, !c.waits);
        sheet.clock.advance(1ms);
        EXPECT_EQ(sheet.draft.previewText(), c.draft);
        EXPECT_EQ(previews, QStringList{c.draft});
    }
}

TEST(MarkdownEditorDraft, WaitingPreviewFollowsOnlyTheLastDraft)
{
    Sheet sheet(u""_s);
    QStringList previews;
    QObject::connect(&sheet.draft, &MarkdownEditorDraft::previewTextChanged,
                     [&](const QString &p) { previews.append(p); });
    sheet.draft.edit(u"$x$"_s);
    sheet.clock.advance(100ms);
    sheet.draft.edit(u"$xy$"_s);
    sheet.clock.advance(100ms);
    EXPECT_TRUE(previews.isEmpty());
    // The clock now stands at 220 ms, 120 after the second edit. The first preview was due at 120
    // and must have been dropped, or `$x$` would be in the list.
    sheet.clock.advance(20ms);
    EXPECT_EQ(previews, QStringList{u"$xy$"_s});
}

TEST(MarkdownEditorDraft, OutsideChangeWithoutLocalEditsReplacesDraftAndPreview)
{
    Sheet sheet(u"un"_s);
    QStringList replaced;
    QObject::connect(&sheet.draft, &MarkdownEditorDraft::draftReplaced,
                     [&](const QString &d) { replaced.append(d); });
    // The draft still equals the last commit, so there is nothing to merge: the new text is taken
    // whole and becomes the last commit, which is why no write follows.
    sheet.outside(u"un deux"_s);
    EXPECT_EQ(sheet.draft.draftText(), u"un deux"_s);
    EXPECT_EQ(sheet.draft.previewText(), u"un deux"_s);
    EXPECT_EQ(sheet.draft.lastCommitted(), u"un deux"_s);
    EXPECT_EQ(replaced, QStringList{u"un deux"_s});
    sheet.clock.advance(1s);
    EXPECT_TRUE(sheet.field.writes.isEmpty());
}

TEST(MarkdownEditorDraft, OwnCommitComingBackIsIgnored)
{
    Sheet sheet(u""_s);
    QStringList replaced;
    QObject::connect(&sheet.draft, &MarkdownEditorDraft::draftReplaced,
                     [&](const QString &d) { replaced.append(d); });
    sheet.type(u"ab"_s);
    sheet.clock.advance(300ms);
    sheet.draft.fieldChanged(sheet.field.value);
    EXPECT_TRUE(replaced.isEmpty());
    EXPECT_EQ(sheet.field.writes, QStringList{u"ab"_s});
}

TEST(MarkdownEditorDraft, OutsideChangeWhileTypingIsMergedAndWrittenBackLater)
{
    Sheet sheet(u"Ligne un\nLigne deux\nLigne trois"_s);
    sheet.draft.edit(u"Ligne UN\nLigne deux\nLigne trois"_s);
    sheet.clock.advance(200ms);
    // A three-way merge with the last commit as base: the local edit changed line one, the outside
    // edit line three, so both survive.
    sheet.outside(u"Ligne un\nLigne deux\nLigne TROIS"_s);
    const QString merged = u"Ligne UN\nLigne deux\nLigne TROIS"_s;
    EXPECT_EQ(sheet.draft.draftText(), merged);
    EXPECT_EQ(sheet.draft.previewText(), merged);
    // The base becomes the outside text, not the merge. The draft still differs from it, so the
    // local change stays due for writing.
    EXPECT_EQ(sheet.draft.lastCommitted(), u"Ligne un\nLigne deux\nLigne TROIS"_s);
    sheet.clock.advance(299ms);
    EXPECT_TRUE(sheet.field.writes.isEmpty()) << "the commit restarts from the merge";
    sheet.clock.advance(1ms);
    EXPECT_EQ(sheet.field.writes, QStringList{merged});
}

TEST(MarkdownEditorDraft, ConflictingOutsideChangeWinsAndNothingIsWrittenBack)
{
    Sheet sheet(u"Le chat dort."_s);
    sheet.draft.edit(u"Le chien dort."_s);
    // Both sides replaced the same word, `chat`, so the edits can't be combined. The local one is
    // dropped together with its pending commit, and the later flush has nothing to write.
    sheet.outside(u"Le lapin dort."_s);
    EXPECT_EQ(sheet.draft.draftText(), u"Le lapin dort."_s);
    EXPECT_EQ(sheet.draft.previewText(), u"Le lapin dort."_s);
    EXPECT_FALSE(sheet.draft.commitPending());
    sheet.clock.advance(1s);
    EXPECT_TRUE(sheet.field.writes.isEmpty());
    sheet.draft.flush();
    EXPECT_TRUE(sheet.field.writes.isEmpty());
}

TEST(MarkdownEditorDraft, OutsideChangeDropsAWaitingPreviewOfTheOldDraft)
{
    Sheet sheet(u"$a$"_s);
    sheet.draft.edit(u"$ab$"_s);
    sheet.draft.flush();
    sheet.draft.edit(u"$abc$"_s);
    ASSERT_TRUE(sheet.draft.previewPending());
    sheet.outside(u"$z$"_s);
    sheet.clock.advance(1s);
    // A preview timer left over from the old draft would put `$abc$` back over the text that
    // replaced it.
    EXPECT_EQ(sheet.draft.previewText(), sheet.draft.draftText());
}

// Seeded: any interleaving of typing, pauses, outside changes and flushes loses no keystroke
// that the merge kept, and the field ends equal to the draft after the final flush.
TEST(MarkdownEditorDraft, RandomSessionsEndWithTheFieldEqualToTheDraft)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        Sheet sheet(u"a\nb\nc\n"_s, EditorLayouts::allCases()[std::rand() % 3]);
        for (int step = 0; step < 40; ++step) {
            switch (std::rand() % 4) {
            case 0:
                sheet.type(QString(QChar(u'a' + std::rand() % 26)), 30ms);
                break;
            case 1:
                sheet.clock.advance(std::chrono::milliseconds(std::rand() % 400));
                break;
            case 2:
                // Built from the field, not the draft, so it lacks unwritten keys. Typing also
                // appends at the end, so both kinds of change meet there.
                sheet.outside(sheet.field.value + QChar(u'A' + std::rand() % 26) + u'\n');
                break;
            default:
                if (std::rand() % 4 == 0)
                    sheet.draft.flush();
            }
            // Both sides are booleans: a draft that differs from its last commit must have a
            // commit waiting or differ from the field, and one that equals it must do neither.
            EXPECT_EQ(sheet.draft.draftText() != sheet.draft.lastCommitted(),
                      sheet.draft.commitPending() || sheet.draft.draftText() != sheet.field.value)
                << "pending edits are exactly those not yet written";
        }
        sheet.draft.flush();
        EXPECT_EQ(sheet.field.value, sheet.draft.draftText());
        sheet.clock.advance(1s);
        EXPECT_EQ(sheet.draft.previewText(), sheet.draft.draftText());
    }
}

TEST(EditorLayout, StoredChoiceIsSharedAndUnknownReadsAsSplit)
{
    // The default QSettings store can outlive the test, so the key is cleared before and after; a
    // leftover value would break the first expectation.
    QSettings().remove(u"markdownEditorLayout"_s);
    EXPECT_EQ(EditorLayouts::stored(), EditorLayout::split);
    EditorLayouts::store(EditorLayout::preview);
    EXPECT_EQ(QSettings().value(u"markdownEditorLayout"_s).toString(), u"preview"_s);
    EXPECT_EQ(EditorLayouts::stored(), EditorLayout::preview);
    QSettings().setValue(u"markdownEditorLayout"_s, u"Preview"_s);
    EXPECT_EQ(EditorLayouts::stored(), EditorLayout::split);
    QSettings().remove(u"markdownEditorLayout"_s);
}

TEST(TextSelectionShift, KeepsTheCaretAcrossAReplacement)
{
    struct Case
    {
        const char16_t *from;
        const char16_t *to;
        // Positions count UTF-16 code units, so an emoji takes two. The two emoji share their
        // first half, and a plain comparison of common prefixes would leave caret 2 inside the
        // pair; the result is 3, behind it.
        qsizetype before;
        // From `abcdef` to `abXYef` the shared ends are `ab` and `ef`, so caret 3 lies in the
        // replaced `cd` and lands behind `XY`, at 4. A caret beyond the text is cut to its end: 9
        // becomes 3.
        qsizetype after;
    } cases[] = {
        {u"hello world", u"hello big world", 11, 15},
        {u"hello world", u"hello big world", 5, 5},
        {u"abcdef", u"abXYef", 3, 4}, // inside the replaced stretch: its new end
        {u"abc", u"", 2, 0},
        {u"", u"abc", 0, 0},
        {u"a😀b", u"a😃b", 2, 3}, // never between the two halves of a pair
        {u"abc", u"abc", 9, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.from).toStdString());
        EXPECT_EQ(TextSelectionShift::adjusted(c.before, QString::fromUtf16(c.from),
                                               QString::fromUtf16(c.to)),
                  c.after);
    }
    // The inserted `oh ` moves the start from 6 to 9 while the length stays 5, so `world` remains
    // selected.
    EXPECT_EQ(TextSelectionShift::adjusted(TextRange{6, 5}, u"hello world", u"oh hello world"),
              (TextRange{9, 5}));
}

TEST(MathPalette, CategoriesTemplatesAndAppending)
{
    const QList<MathCategory> categories = MathPalette::categories();
    ASSERT_EQ(categories.size(), 6);
    const int sizes[] = {6, 6, 6, 10, 11, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(categories[i].items.size(), sizes[i]);
    EXPECT_EQ(categories[0].items[5].code, u"\\left|x\\right|"_s);
    EXPECT_EQ(categories[4].items[10], (MathTemplate{u"omega"_s, u"\\omega"_s}));

    // A separating space goes in unless the formula is empty or already ends with one.
    EXPECT_EQ(MathPalette::appended(u"x"_s, u"\\frac{a}{b}"_s), u"x \\frac{a}{b}"_s);
    EXPECT_EQ(MathPalette::appended(u"x "_s, u"\\frac{a}{b}"_s), u"x \\frac{a}{b}"_s);
    EXPECT_EQ(MathPalette::appended(u""_s, u"\\frac{a}{b}"_s), u"\\frac{a}{b}"_s);
    EXPECT_EQ(MathPalette::previewText(u"   "_s, true), u""_s);
    EXPECT_EQ(MathPalette::previewText(u" x"_s, false), u"$ x$"_s);
    EXPECT_EQ(MathPalette::previewText(u"x"_s, true), u"$$\nx\n$$"_s);
}

TEST(MathPalette, EnglishNamesAndPlaceholdersExceptGreekLetters)
{
    // A named object, so the scope lasts to the end of the test and the lookups below, down to the
    // heading placeholder, run inside it.
    const L10n::Scope english(u"en"_s);
    const QList<MathCategory> categories = MathPalette::categories();
    EXPECT_EQ(categories[0].name, u"Essentials"_s);
    EXPECT_EQ(categories[0].items[1].label, u"Square root"_s);
    EXPECT_EQ(categories[4].name, u"Greek"_s);
    EXPECT_EQ(categories[4].items[0].label, u"alpha"_s);
    EXPECT_EQ(MarkdownActions::title(MarkdownAction::orderedList), u"Numbered list"_s);
    EXPECT_EQ(EditorLayouts::title(EditorLayout::split), u"Side by side"_s);

    class Line : public MarkdownEditSurface
    {
    public:
        QString text() const override { return m_text; }
        TextRange selection() const override { return m_selection; }
        bool replace(TextRange range, const QString &replacement, TextRange selection) override
        {
            m_text.replace(range.location, range.length, replacement);
            // Stored as given, so the controller has to pass a range that fits the text after the
            // change; the last expectation reads it against the new text.
            m_selection = selection;
            return true;
        }
        void focus() override {}
        QString m_text = u"   "_s;
        TextRange m_selection{1, 0};
    } line;
    MarkdownEditorController controller;
    controller.setTextView(&line);
    // The line holds three spaces with the caret at 1. The action replaces the blank line whole
    // and selects the placeholder, at 3 with length 7, ready to be typed over.
    controller.perform(MarkdownAction::heading);
    EXPECT_EQ(line.m_text, u"## Heading"_s);
    EXPECT_EQ(line.m_text.mid(line.m_selection.location, line.m_selection.length), u"Heading"_s);
}

} // namespace
} // namespace lumetra
