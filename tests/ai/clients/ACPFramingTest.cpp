/*
 * Feeds byte pieces to ACPFraming and checks which lines come out, whatever the cuts between
 * pieces. linesOf alternates append and takeLine, and turns a refusal by the size bound into a
 * final "!" entry, so the table can compare plain lists. The second test drives the class directly
 * to time one very long line.
 */
#include "ai/clients/ACPFraming.h"

#include "model/ScenarioError.h"

#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Every line taken after feeding the pieces in order; "!" once the bound refused one.
QList<QByteArray> linesOf(const QList<QByteArray> &pieces, qsizetype maximum)
{
    ACPFraming framing(maximum);
    QList<QByteArray> lines;
    try {
        for (const QByteArray &piece : pieces) {
            framing.append(piece);
            // One piece can finish several lines, so takeLine is called until it has none left:
            // "a\nbc\n\nd" gives "a", "bc" and "", while "d" waits for a line feed. The result is
            // a view that owns no bytes, hence the copy.
            while (const std::optional<QByteArrayView> line = framing.takeLine())
                lines.append(line->toByteArray());
        }
    } catch (const ScenarioError &error) {
        EXPECT_EQ(error.message(), u"La réponse du service est trop volumineuse."_s);
        lines.append("!");
    }
    return lines;
}

} // namespace

TEST(ACPFraming, LinesWhateverTheCutsAndTheBound)
{
    const struct
    {
        const char *name;
        QList<QByteArray> pieces;
        // The line feed counts toward the bound. With 5, "abcd\n" passes, "abcde\n" is refused,
        // and so is "abcde" with no line feed yet.
        qsizetype maximum;
        QList<QByteArray> lines;
    } cases[] = {
        {"one piece", {"a\nbc\n\nd"}, 100, {"a", "bc", ""}},
        {"cut everywhere", {"a", "\nb", "c", "\n", "\n", "d\n"}, 100, {"a", "bc", "", "d"}},
        {"carriage returns stay", {"a\r\n"}, 100, {"a\r"}},
        {"exactly the bound with its line feed", {"abcd", "\n"}, 5, {"abcd"}},
        {"one byte more, finished", {"abcde\nx\n"}, 5, {"!"}},
        {"one byte more, never finished", {"ab", "cde"}, 5, {"!"}},
        {"the bound counts one line, not the stream",
         {"abcd\nabcd\nabcd\n"},
         5,
         {"abcd", "abcd", "abcd"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linesOf(c.pieces, c.maximum), c.lines);
    }
}

// A long line arriving in small pieces is scanned once, not once per piece.
TEST(ACPFraming, LongLineInSmallPiecesIsScannedOnce)
{
    ACPFraming framing(20'000'000);
    const QByteArray piece(256, 'x');
    QElapsedTimer clock;
    clock.start();
    // 65,536 pieces of 256 bytes make 16,777,216 bytes, which stays under the bound of 20,000,000.
    for (int i = 0; i < 65'536; ++i) {
        framing.append(piece);
        ASSERT_FALSE(framing.takeLine());
    }
    framing.append("\n");
    const std::optional<QByteArrayView> line = framing.takeLine();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->size(), 256 * 65'536);
    // Scanning the whole buffer again for each piece takes tens of seconds here.
    EXPECT_LT(clock.elapsed(), 3000);
}
