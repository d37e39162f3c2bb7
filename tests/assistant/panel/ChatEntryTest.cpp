#include "assistant/panel/ChatEntry.h"

#include "assistant/panel/AssistantDraft.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QString preview(const QString &text, qsizetype limit)
{
    return ChatEntry{QUuid::createUuid(), u"Assistant"_s, text, {}}.preview(limit);
}

} // namespace

TEST(ChatEntry, PreviewCutsAtALateBlankOrKeepsTheWholePrefix)
{
    const QString a900 = QString(900, u'a');
    EXPECT_EQ(preview(a900, 900), a900);

    // The last blank of the first 900 characters at offset 430: not past half, so no cut there.
    const QString early = QString(430, u'a') + u' ' + QString(569, u'b');
    EXPECT_EQ(preview(early, 900), early.first(900) + u"…"_s);

    // At offset 451 the prefix is cut just before it.
    const QString late = QString(451, u'a') + u'\n' + QString(548, u'b');
    EXPECT_EQ(preview(late, 900), QString(451, u'a') + u"…"_s);

    const struct
    {
        QString text;
        qsizetype limit;
        QString expected;
    } cases[] = {
        // Exactly half is not past half.
        {u"abcd efgh"_s, 8, u"abcd efg…"_s},
        {u"abcde fgh"_s, 8, u"abcde…"_s},
        // Only the last blank counts, and other line breaks are blanks too.
        {u"ab cd\u2028efghij"_s, 8, u"ab cd…"_s},
        // Trailing blanks of the kept part go.
        {u"abcdefg  hi"_s, 9, u"abcdefg…"_s},
        // Counted in user-perceived characters: a combining accent and a flag stay whole.
        {u"e\u0301e\u0301e\u0301e\u0301"_s, 3, u"e\u0301e\u0301e\u0301…"_s},
        {u"\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7x"_s, 2,
         u"\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7…"_s},
        {u"e\u0301e\u0301e\u0301"_s, 3, u"e\u0301e\u0301e\u0301"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(preview(c.text, c.limit), c.expected);
    }
}

TEST(AssistantDraft, ReplaceReloadsTheViewAndSyncDoesNot)
{
    AssistantDraft draft;
    QSignalSpy hasText(&draft, &AssistantDraft::hasTextChanged);
    QSignalSpy focus(&draft, &AssistantDraft::focusRequested);

    draft.replace(u""_s, false);
    EXPECT_EQ(draft.revision(), 1);
    EXPECT_EQ(draft.focusRequest(), 0);
    EXPECT_EQ(hasText.count(), 0);

    draft.replace(u"Propose un scénario"_s, true);
    EXPECT_EQ(draft.revision(), 2);
    EXPECT_EQ(draft.focusRequest(), 1);
    EXPECT_TRUE(draft.hasText());

    draft.syncFromEditor(u"Propose un scénario court"_s);
    EXPECT_EQ(draft.text(), u"Propose un scénario court"_s);
    EXPECT_EQ(draft.revision(), 2);
    // hasText notifies only when it flips.
    EXPECT_EQ(hasText.count(), 1);
    draft.syncFromEditor(u" \n\u00A0\t"_s);
    EXPECT_FALSE(draft.hasText());
    EXPECT_EQ(hasText.count(), 2);
    EXPECT_EQ(focus.count(), 1);

    EXPECT_FALSE(AssistantDraft::containsVisibleText(QString()));
    EXPECT_FALSE(AssistantDraft::containsVisibleText(u"\u2029\u3000\r\n"_s));
    EXPECT_TRUE(AssistantDraft::containsVisibleText(u"  .  "_s));
}
