#include "model/TextMerge.h"

#include <QTextBoundaryFinder>

#include <gtest/gtest.h>
#include <optional>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

struct TextCase
{
    const char *name;
    QString base, local, remote;
    std::optional<QString> merged;
};

QStringList texts(const QList<QStringView> &tokens)
{
    QStringList out;
    for (QStringView t : tokens)
        out.append(t.toString());
    return out;
}

} // namespace

TEST(TextMerge, MergesByLinesThenWords)
{
    const TextCase cases[] = {
        {"different lines", u"a\nb\nc\n"_s, u"A\nb\nc\n"_s, u"a\nb\nC\n"_s, u"A\nb\nC\n"_s},
        {"neighbouring lines", u"a\nb\nc\n"_s, u"A\nb\nc\n"_s, u"a\nB\nc\n"_s, u"A\nB\nc\n"_s},
        {"same line, different words", u"le chat dort\nfin\n"_s, u"le chien dort\nfin\n"_s,
         u"le chat mange\nfin\n"_s, u"le chien mange\nfin\n"_s},
        {"same word, different change", u"le chat dort"_s, u"le chien dort"_s, u"le tigre dort"_s,
         std::nullopt},
        {"same word, same change", u"le chat dort\nx\n"_s, u"le chien dort\nX\n"_s,
         u"le chien dort\nx\n"_s, u"le chien dort\nX\n"_s},
        {"two insertions at one place, local first", u"a\nc\n"_s, u"a\nL\nc\n"_s, u"a\nR\nc\n"_s,
         u"a\nL\nR\nc\n"_s},
        {"the same insertion once", u"a\nc\n"_s, u"a\nb\nc\nz\n"_s, u"a\nb\nc\n"_s,
         u"a\nb\nc\nz\n"_s},
        {"insertion before a rewritten line", u"a\nb\nc\n"_s, u"a\nnew\nb\nc\n"_s, u"a\nB\nc\n"_s,
         u"a\nnew\nB\nc\n"_s},
        {"insertion after a rewritten line", u"a\nb\nc\n"_s, u"a\nb\nnew\nc\n"_s, u"a\nB\nc\n"_s,
         u"a\nB\nnew\nc\n"_s},
        {"both delete the same line", u"a\nb\nc\n"_s, u"a\nc\n"_s, u"a\nc\nd\n"_s, u"a\nc\nd\n"_s},
        {"deletion against a change of that line", u"a\nb\nc\n"_s, u"a\nc\n"_s, u"a\nB\nc\n"_s,
         std::nullopt},
        {"empty base, texts added on both sides", u""_s, u"A"_s, u"B"_s, u"AB"_s},
        {"CRLF endings kept", u"a\r\nb\r\nc\r\n"_s, u"A\r\nb\r\nc\r\n"_s, u"a\r\nb\r\nC\r\n"_s,
         u"A\r\nb\r\nC\r\n"_s},
        {"last line without a line break", u"a\nb"_s, u"A\nb"_s, u"a\nB"_s, u"A\nB"_s},
        // Greedy script: local's insertion lands after the first "x", so it does not collide
        // with remote's insertion at the start.
        {"greedy hunk boundaries", u"x\n"_s, u"x\ny\nx\n"_s, u"z\nx\n"_s, u"z\nx\ny\nx\n"_s},
        {"local equals remote", u"a"_s, u"b"_s, u"b"_s, u"b"_s},
        {"only remote changed", u"a"_s, u"a"_s, u"b"_s, u"b"_s},
        {"only local changed", u"a"_s, u"b"_s, u"a"_s, u"b"_s},
        {"canonically equal sides", u"caf"_s, u"caf\u00e9"_s, u"cafe\u0301"_s, u"caf\u00e9"_s},
        {"canonically equal lines do not collide", u"a\nb\n"_s, u"caf\u00e9\nb\n"_s,
         u"cafe\u0301\nB\n"_s, u"caf\u00e9\nB\n"_s},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> merged = TextMerge::merge(c.base, c.local, c.remote);
        ASSERT_EQ(merged.has_value(), c.merged.has_value());
        if (merged) {
            EXPECT_EQ(*merged, *c.merged);
        }
    }
}

TEST(TextMerge, CutsLinesAfterEveryLineEnd)
{
    EXPECT_EQ(texts(TextMerge::lines(u"a\r\nb\rc\u2028d\u0085e\u000bf\ng"_s)),
              (QStringList{u"a\r\n"_s, u"b\r"_s, u"c\u2028"_s, u"d\u0085"_s, u"e\u000b"_s, u"f\n"_s,
                           u"g"_s}));
    EXPECT_TRUE(TextMerge::lines(u""_s).isEmpty());
    EXPECT_EQ(texts(TextMerge::lines(u"\n\n"_s)), (QStringList{u"\n"_s, u"\n"_s}));
}

TEST(TextMerge, CutsWordsAtWhiteSpaceByCharacter)
{
    EXPECT_EQ(texts(TextMerge::words(u"un  deux\ttrois\n"_s)),
              (QStringList{u"un"_s, u"  "_s, u"deux"_s, u"\t"_s, u"trois"_s, u"\n"_s}));
    // A combining accent after a space belongs to the space's character.
    EXPECT_EQ(texts(TextMerge::words(u"a \u0301b"_s)), (QStringList{u"a"_s, u" \u0301"_s, u"b"_s}));
    // No-break and narrow no-break spaces are white space too.
    EXPECT_EQ(texts(TextMerge::words(u"l\u2019\u00e9t\u00e9\u202f!"_s)),
              (QStringList{u"l\u2019\u00e9t\u00e9"_s, u"\u202f"_s, u"!"_s}));
    EXPECT_TRUE(TextMerge::words(u""_s).isEmpty());
}

namespace {

// Words cut at every user-perceived character boundary where white space starts or ends.
QStringList wordsByGraphemes(const QString &text)
{
    QStringList out;
    if (text.isEmpty())
        return out;
    const auto space = [&text](qsizetype at) {
        return QChar::isSpace(text.at(at).isHighSurrogate() && at + 1 < text.size()
                                  ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                                  : text.at(at).unicode());
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    bool runIsSpace = space(0);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size();
         at = finder.toNextBoundary()) {
        if (space(at) != runIsSpace) {
            out.append(text.mid(start, at - start));
            start = at;
            runIsSpace = !runIsSpace;
        }
    }
    out.append(text.mid(start));
    return out;
}

} // namespace

TEST(TextMerge, WordsCutLikeTheGraphemeFinder)
{
    // Every pair of characters below U+0300 or of general punctuation but the joiners: such
    // texts are cut by code unit.
    QList<char16_t> units;
    for (char16_t c = 0; c < 0x300; ++c)
        units.append(c);
    for (char16_t c = 0x2002; c <= 0x206F; ++c) {
        if (c != 0x200C && c != 0x200D)
            units.append(c);
    }
    for (char16_t first : units) {
        QString text;
        for (char16_t second : units) {
            text += QChar(first);
            text += QChar(second);
        }
        SCOPED_TRACE(int(first));
        ASSERT_EQ(texts(TextMerge::words(text)), wordsByGraphemes(text));
    }
    // A joiner or a mark joins the space before it.
    for (const QString &text : {u"a \u200Db"_s, u"a \u200Cb"_s, u"a \u0301b"_s,
                                u"\u00A9\u200D\u00A9 \U0001F600\u200D\U0001F600"_s}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(texts(TextMerge::words(text)), wordsByGraphemes(text));
    }
}

TEST(TextMerge, TokenMergeReturnsViewsOfTheInputs)
{
    const QString base = u"a b c"_s, local = u"A b c"_s, remote = u"a b C"_s;
    const auto merged = TextMerge::merge3(TextMerge::words(base), TextMerge::words(local),
                                          TextMerge::words(remote));
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(texts(*merged).join(QString()), u"A b C"_s);
}

TEST(TextMerge, EditsBeyondTheDistanceLimitGiveNoText)
{
    QString base, local;
    for (int i = 0; i < 3000; ++i) {
        base += u"line %1\n"_s.arg(i);
        local += u"other %1\n"_s.arg(i);
    }
    const QString remote = base + u"end\n"_s;
    EXPECT_FALSE(TextMerge::merge(base, local, remote).has_value());
}

TEST(TextMerge, SameTextNormalisesOnlyWhereTheTextsDiffer)
{
    const struct
    {
        QString a, b;
        bool same;
    } cases[] = {
        {u"l\u2019\u00e9t\u00e9 e\u0301 fin"_s, u"l\u2019\u00e9t\u00e9 \u00e9 fin"_s, true},
        {u"a e\u0301"_s, u"a \u00e9"_s, true},
        {u"xe\u0301"_s, u"xe\u0300"_s, false},
        // Combining marks in either canonical order, after a common letter.
        {u"ae\u0301\u0323"_s, u"ae\u0323\u0301"_s, true},
        // A common ending that starts with a combining mark.
        {u"e\u0327\u0301!"_s, u"\u0229\u0301!"_s, true},
        {u"l\u2019un"_s, u"l\u2019une"_s, false},
        {u""_s, u""_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a.toStdString());
        EXPECT_EQ(TextMerge::sameText(c.a, c.b), c.same);
        EXPECT_EQ(TextMerge::sameText(c.b, c.a), c.same);
    }
}

namespace {

class Random
{
public:
    explicit Random(quint64 seed)
        : m_state(seed * 0x9E3779B97F4A7C15ULL + 1)
    {
    }
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(n));
    }

private:
    quint64 m_state;
};

// The line cut by one code unit at a time.
QStringList plainLines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029))
            continue;
        if (c == 0x0D && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        out.append(text.mid(start, i + 1 - start));
        start = i + 1;
    }
    if (start < text.size())
        out.append(text.mid(start));
    return out;
}

} // namespace

TEST(TextMerge, LinesCutLikeACharacterByCharacterScan)
{
    const char16_t alphabet[] = {u'a',      u'\u00e9', u'\u2019', u'\u0301', u'\n',
                                 u'\r',     u'\u000b', u'\u000c', u'\u0085', u'\u2028',
                                 u'\u2029', u'\u0009', u'\u2027', u'\u0084', u'\u000e'};
    for (quint64 seed = 1; seed <= 400; ++seed) {
        Random random(seed);
        QString text;
        const int length = random.below(70);
        for (int i = 0; i < length; ++i) {
            // Long plain runs between the line ends, so that whole blocks are skipped too.
            const int pick = random.below(40);
            text += pick < int(std::size(alphabet)) ? QChar(alphabet[pick]) : QChar(u'x');
        }
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(texts(TextMerge::lines(text)), plainLines(text));
    }
}

TEST(TextMerge, SameTextAgreesWithWholeNormalisation)
{
    // Composed and decomposed forms of the same letters, so that equal texts differ in units.
    const QStringList fragments{u"a"_s,      u"e"_s,      u"\u00e9"_s, u"e\u0301"_s,
                                u"\u0301"_s, u"\u0323"_s, u"\u2019"_s, u" "_s};
    for (quint64 seed = 1; seed <= 600; ++seed) {
        Random random(seed);
        QString a;
        // Long enough that the ends are compared a block of units at a time.
        const int length = random.below(40);
        for (int i = 0; i < length; ++i)
            a += fragments[random.below(int(fragments.size()))];
        QString b = a;
        const qsizetype at = b.isEmpty() ? 0 : random.below(int(b.size()));
        switch (random.below(3)) {
        case 0:
            b.replace(at, 1, fragments[random.below(int(fragments.size()))]);
            break;
        case 1:
            b.insert(at, fragments[random.below(int(fragments.size()))]);
            break;
        default:
            b.replace(u"\u00e9"_s, u"e\u0301"_s);
        }
        SCOPED_TRACE(b.toStdString());
        const bool same = a.normalized(QString::NormalizationForm_C) ==
                          b.normalized(QString::NormalizationForm_C);
        EXPECT_EQ(TextMerge::sameText(a, b), same);
        EXPECT_EQ(TextMerge::sameText(b, a), same);
    }
}

// Sides that delete base lines and insert lines of their own, in segments between unique
// anchors, never both in one segment nor in neighbouring ones: every base line a side kept is
// matched, so the merge must apply both sides whatever the repeated lines and canonical forms.
TEST(TextMerge, SeparateEditsAmongRepeatedLinesMergeCleanly)
{
    const QString body[] = {u"\n"_s, u"cafe\u0301\n"_s, u"le\n"_s, u"\n"_s, u"la\n"_s};
    for (quint64 seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        Random random(seed);
        QString base, local, remote, merged;
        int fresh = 0;
        const int segments = 2 + random.below(40);
        int lastEdited = -2;
        for (int s = 0; s < segments; ++s) {
            QStringList lines{u"ancre %1\n"_s.arg(s)};
            for (int i = random.below(5); i > 0; --i)
                lines.append(body[random.below(int(std::size(body)))]);
            const QString original = lines.join(QString());
            base += original;
            int side = s - lastEdited >= 2 ? random.below(3) : 0; // 1 local, 2 remote
            QString edited;
            if (side) {
                for (const QString &line : lines) {
                    if (random.below(3) == 0)
                        edited += u"nouveau %1\n"_s.arg(fresh++);
                    if (random.below(3) != 0 || line.startsWith(u"ancre"))
                        edited += line;
                }
                if (edited == original)
                    edited += u"nouveau %1\n"_s.arg(fresh++);
                lastEdited = s;
            }
            // The unedited side may hold the base's decomposed lines precomposed.
            QString same = original;
            if (random.below(2))
                same.replace(u"cafe\u0301"_s, u"caf\u00e9"_s);
            local += side == 1 ? edited : same;
            remote += side == 2 ? edited : original;
            merged += side ? edited : original;
        }
        // A side without changes gives the other side as it stands.
        if (remote == base)
            merged = local;
        const std::optional<QString> result = TextMerge::merge(base, local, remote);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, merged);
    }
}

namespace {

// The merge cascade over whole token lists, as merge3 takes them.
std::optional<QString> mergedByWholeTokens(const QString &base, const QString &local,
                                           const QString &remote)
{
    if (TextMerge::sameText(local, remote) || TextMerge::sameText(remote, base))
        return local;
    if (TextMerge::sameText(local, base))
        return remote;
    for (auto cut : {&TextMerge::lines, &TextMerge::words}) {
        if (const auto tokens = TextMerge::merge3(cut(base), cut(local), cut(remote))) {
            QString text;
            for (QStringView t : *tokens)
                text += t;
            return text;
        }
    }
    return std::nullopt;
}

} // namespace

// Texts mostly open alike and are edited further on, among repeated words and line ends where
// the shortest edit has choices to make.
TEST(TextMerge, TextsOpeningAlikeMergeAsTheirWholeTokensDo)
{
    const QString fragments[] = {u"a"_s,    u"b"_s,          u" "_s,         u"  "_s,     u"\n"_s,
                                 u"\r\n"_s, u"cafe\u0301"_s, u"caf\u00e9"_s, u"\u2019"_s, u"ab"_s};
    const auto fragment = [&fragments](Random &random) {
        return fragments[random.below(int(std::size(fragments)))];
    };
    const auto edit = [&fragment](Random &random, QString text) {
        for (int n = 1 + random.below(3); n > 0; --n) {
            // Mostly late in the text, so that the sides share a long opening.
            const qsizetype at = text.size() - random.below(int(text.size() / 3) + 1);
            switch (random.below(3)) {
            case 0:
                text.insert(at, fragment(random));
                break;
            case 1:
                text.remove(at, 1 + random.below(3));
                break;
            default:
                text.replace(at, 1, fragment(random));
            }
        }
        return text;
    };
    int merged = 0;
    for (quint64 seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        Random random(seed);
        QString base;
        for (int i = 4 + random.below(40); i > 0; --i)
            base += fragment(random);
        const QString local = edit(random, base);
        const QString remote = random.below(4) == 0 ? edit(random, local) : edit(random, base);
        const std::optional<QString> result = TextMerge::merge(base, local, remote);
        ASSERT_EQ(result, mergedByWholeTokens(base, local, remote));
        merged += result.has_value();
    }
    // Both outcomes were met.
    EXPECT_GT(merged, 40);
    EXPECT_LT(merged, 360);
}
