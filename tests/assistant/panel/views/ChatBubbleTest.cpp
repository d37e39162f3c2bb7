/*
 * Checks a chat bubble built from one ChatEntry through the child widgets and values it exposes:
 * how long text is cut and restored, which side a role takes, how attachments become chips, and
 * how far the box may spread. Each test makes its bubbles with the entry helper and reads back the
 * label, the toggle or the geometry. The expected button texts are French, so the tests rely on
 * the language in force when none has been selected.
 */
#include "assistant/panel/views/ChatBubble.h"

#include "model/L10n.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

ChatEntry entry(const QString &role, const QString &text, const QStringList &attachments = {})
{
    ChatEntry e;
    e.role = role;
    e.text = text;
    e.attachments = attachments;
    return e;
}

} // namespace

TEST(ChatBubble, ShortensPastFifteenHundredPerceivedCharacters)
{
    // Repeated 1500 times this makes 3000 code units, so a limit measured with QString::size()
    // would shorten a text that is still within it.
    const QString combining = u"e\u0301"_s; // one character, two code units
    struct Case
    {
        const char *name;
        QString text;
        bool shortened;
    };
    const Case cases[] = {
        {"1500 letters", QString(1500, u'a'), false},
        {"1501 letters", QString(1501, u'a'), true},
        {"1500 accented letters in 3000 code units", combining.repeated(1500), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChatBubble bubble(entry(u"Assistant"_s, c.text));
        EXPECT_EQ(bubble.lengthToggle() != nullptr, c.shortened);
        EXPECT_EQ(bubble.textLabel()->text() != c.text, c.shortened);
    }
}

TEST(ChatBubble, ToggleShowsTheWholeTextAndShortensItAgain)
{
    const QString text = QString(2000, u'x');
    ChatBubble bubble(entry(u"Assistant"_s, text));
    ASSERT_NE(bubble.lengthToggle(), nullptr);
    // The cut keeps 900 characters, well below the 1500 that trigger it. The button announces the
    // full 2000, grouped as the L10n locale does it, not the system locale.
    EXPECT_EQ(bubble.textLabel()->text(), QString(900, u'x') + u"…"_s);
    EXPECT_EQ(bubble.lengthToggle()->text(),
              u"Afficher tout (%1 caractères)"_s.arg(L10n::locale().toString(2000)));
    bubble.lengthToggle()->click();
    EXPECT_EQ(bubble.textLabel()->text(), text);
    EXPECT_EQ(bubble.lengthToggle()->text(), u"Réduire"_s);
    bubble.lengthToggle()->click();
    EXPECT_EQ(bubble.textLabel()->text(), QString(900, u'x') + u"…"_s);
}

TEST(ChatBubble, SidesChipsAndPlainText)
{
    // Two attachments with the same name must give two chips: names are not merged.
    ChatBubble teacher(
        entry(u"Vous"_s, u"Voici **deux** documents"_s, {u"cours.pdf"_s, u"cours.pdf"_s}));
    EXPECT_TRUE(teacher.teacher());
    EXPECT_EQ(teacher.chipTexts(), (QStringList{u"cours.pdf"_s, u"cours.pdf"_s}));
    EXPECT_EQ(teacher.textLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(teacher.textLabel()->text(), u"Voici **deux** documents"_s);

    // The role is matched exactly, so lower-case "vous" is not the teacher.
    for (const QString &role : {u"Assistant"_s, u"Système"_s, u"vous"_s}) {
        SCOPED_TRACE(role.toStdString());
        ChatBubble other(entry(role, u"Bonjour"_s));
        EXPECT_FALSE(other.teacher());
        EXPECT_TRUE(other.chipTexts().isEmpty());
    }
}

TEST(ChatBubble, LeavesFortyPointsFreeBesideEvenAShortOrLongLine)
{
    // The long text has 1200 characters, few enough to be laid out whole.
    for (const QString &text : {u"Oui"_s, QString(u"mot "_s).repeated(300)}) {
        for (const QString &role : {u"Vous"_s, u"Assistant"_s}) {
            ChatBubble bubble(entry(role, text));
            bubble.resize(400, 600);
            bubble.show();
            // Lets the event loop run so that the layout has been applied before the geometry is
            // read.
            QTest::qWait(1);
            const QRect box = bubble.bubble()->geometry();
            if (role == u"Vous"_s) {
                EXPECT_GE(box.left(), ChatBubble::freeSide);
                // QRect::right() is left + width - 1, so a box touching the edge of a 400 wide
                // bubble reports 399.
                EXPECT_EQ(box.right(), bubble.width() - 1);
            } else {
                EXPECT_EQ(box.left(), 0);
                EXPECT_LE(box.right(), bubble.width() - 1 - ChatBubble::freeSide);
            }
        }
    }
}
