/*
 * Checks the two steps that come before a document is parsed: readFile() fetches the bytes of a
 * path, and text() turns bytes into a string whose lines end in line feeds alone. The decoding
 * tests work on bytes in memory and cover signatures, line ends and malformed sequences. The file
 * tests create their paths in a temporary directory that is removed at the end of the test.
 * Refusals arrive as ScenarioError, and the tests that compare their message set the language
 * first.
 */
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Writes the signature and then two bytes for each code unit. Surrogates pass through as they are,
// with no check that they form pairs.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray out = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo);
        out.append(bigEndian ? lo : hi);
    }
    return out;
}

} // namespace

TEST(TextDecoding, DecodesUtf8AndUtf16AlikeWithLineFeeds)
{
    // Holds the three kinds of line end, one of each: CR LF, CR alone and LF alone.
    const QString sample = u"Séance;Durée\r\nÉtape 1;30\rfin\n"_s;
    const QString expected = u"Séance;Durée\nÉtape 1;30\nfin\n"_s;
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf-8", sample.toUtf8()},
        {"utf-8 signature", "\xEF\xBB\xBF" + sample.toUtf8()},
        {"utf-16le", utf16(sample, false)},
        {"utf-16be", utf16(sample, true)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScenarioImporter::text(c.bytes), expected);
    }
    EXPECT_EQ(ScenarioImporter::text(QByteArray()), QString());
    // Only one signature is removed.
    EXPECT_EQ(ScenarioImporter::text("\xEF\xBB\xBF\xEF\xBB\xBFx"), u"\uFEFFx"_s);
    // utf16() adds the signature that gets removed; the second U+FEFF belongs to the text and
    // stays.
    EXPECT_EQ(ScenarioImporter::text(utf16(u"\uFEFFx"_s, false)), u"\uFEFFx"_s);
}

TEST(TextDecoding, EveryLineEndBecomesOneLineFeed)
{
    // CR followed by LF is one line end, but LF followed by CR is two. In "\r\r\n\n" the first CR
    // stands alone, the next pairs with the LF, and the last LF stands alone: three in all.
    const std::pair<const char *, QString> cases[] = {
        {"\r", u"\n"_s},
        {"a\r", u"a\n"_s},
        {"\ra", u"\na"_s},
        {"\r\r\n\n", u"\n\n\n"_s},
        {"\r\n\r\n", u"\n\n"_s},
        {"\n\r", u"\n\n"_s},
        {"ab\r\ncd\ref\ngh\r\n", u"ab\ncd\nef\ngh\n"_s},
    };
    for (const auto &[bytes, expected] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(ScenarioImporter::text(bytes), expected);
    }
    // Long lines move as blocks past the SIMD search's strides.
    const QString line = QString(1000, u'é');
    // Each line is 2000 bytes in UTF-8, as é takes two. The last one has no line end, and none is
    // added.
    EXPECT_EQ(ScenarioImporter::text((line + u"\r\n"_s + line + u"\r"_s + line).toUtf8()),
              line + u"\n"_s + line + u"\n"_s + line);
}

TEST(TextDecoding, RefusesWhatIsNeitherUtf8NorUtf16)
{
    L10n::Scope fr(u"fr"_s);
    // The first literal is split so that the letter e is not read as another digit of the
    // hexadecimal escape. Explicit lengths are given where the bytes include a zero, at which a
    // QByteArray made from a plain C string would end: the high surrogate case would shrink to its
    // signature.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"latin-1 accents", QByteArray("Dur\xE9"
                                       "e")},
        {"truncated sequence", QByteArray("abc\xC3")},
        {"overlong", QByteArray("\xC0\x80")},
        {"surrogate in utf-8", QByteArray("\xED\xA0\x80")},
        {"beyond U+10FFFF", QByteArray("\xF4\x90\x80\x80")},
        {"odd utf-16", QByteArray("\xFF\xFE\x41\x00\x42")},
        {"lone high surrogate", QByteArray("\xFF\xFE\x00\xD8\x41\x00", 6)},
        {"lone low surrogate", QByteArray("\xFE\xFF\xDC\x00", 4)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ScenarioImporter::text(c.bytes);
            // Reached when nothing was thrown, so an accepted input fails its case instead of
            // passing silently.
            ADD_FAILURE() << "accepted";
        } catch (const ScenarioError &error) {
            EXPECT_EQ(error.message(), u"Le fichier texte doit être encodé en UTF-8 ou UTF-16."_s);
        }
    }
}

TEST(ReadFile, ReadsRegularFilesAndRefusesTheRest)
{
    L10n::Scope fr(u"fr"_s);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(u"a.csv"_s);
    {
        // The inner scope closes the file, which flushes the buffered bytes before readFile()
        // opens the same path.
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x,y\n");
    }
    EXPECT_EQ(ScenarioImporter::readFile(plain), QByteArray("x,y\n"));

    const QString fifo = dir.filePath(u"pipe.csv"_s);
    // Nothing ever writes to this pipe, so a reader that opened it in blocking mode would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // None of these is a regular file: a directory, a pipe, a device whose data has no end and a
    // path that does not exist. They share one message.
    const struct
    {
        QString path;
        QString message;
    } refused[] = {
        {dir.path(), u"Impossible de lire ce document."_s},
        {fifo, u"Impossible de lire ce document."_s},
        {u"/dev/zero"_s, u"Impossible de lire ce document."_s},
        {dir.filePath(u"missing.csv"_s), u"Impossible de lire ce document."_s},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            ScenarioImporter::readFile(c.path);
            ADD_FAILURE() << "accepted";
        } catch (const ScenarioError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST(ReadFile, StopsOneByteAfterTheLimit)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(u"big.json"_s);
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length without writing the content, and goes well past the limit so that
        // reading the whole file would give a different size.
        ASSERT_TRUE(f.resize(ScenarioImporter::maximumBytes + 1000));
    }
    // The extra byte lets a caller tell a file that is too large from one of exactly the maximum
    // size, without reading the rest. readFile() itself does not refuse here.
    EXPECT_EQ(ScenarioImporter::readFile(big).size(), ScenarioImporter::maximumBytes + 1);
}
