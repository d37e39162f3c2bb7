/*
 * Checks how the KaTeX style sheet and scripts are read from a folder and put together as a head
 * fragment to place inline in a page. A small fixture folder covers the exact results, no folder
 * at all gives empty strings, and the shipped files are tested for content that would break an
 * inline element. The last test runs the CMake script that makes such a check on files.
 */
#include "richtext/KaTeX.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

const QString kSample = QStringLiteral(LUMETRA_FIXTURES "/richtext/katex");

TEST(KaTeXResources, EmbedsEachWoff2SourceAndKeepsTheRest)
{
    const QString css = KaTeX::cssIn(kSample);
    const QString data = QString::fromLatin1(QByteArray("woff2 bytes").toBase64());
    // The fixture shows the three outcomes: a woff2 file that exists becomes a base64 data URL,
    // one that is missing keeps its relative URL, and a woff source is left alone.
    EXPECT_EQ(css,
              u"@font-face{font-family:A;src:url(data:font/woff2;base64,"_s + data
                  + u") format(\"woff2\");font-weight:400}"
                    "@font-face{font-family:B;src:url(fonts/Missing-Bold.woff2) format(\"woff2\")}"
                    "@font-face{font-family:C;src:url(fonts/Other.woff) format(\"woff\")}"_s);
}

TEST(KaTeXResources, ReadsUtf8OnlyAndJoinsTheScripts)
{
    // A file that is not valid UTF-8 and one that does not exist give the same empty string, so a
    // caller cannot tell them apart.
    EXPECT_EQ(KaTeX::readIn(kSample, u"latin1.txt"_s), QString());
    EXPECT_EQ(KaTeX::readIn(kSample, u"absent.js"_s), QString());
    EXPECT_EQ(KaTeX::scriptIn(kSample), u"var k=1;\nvar a=2;"_s);
}

TEST(KaTeXResources, WithoutTheFolderTheHeadIsOnlyTagsAndRenderMath)
{
    EXPECT_EQ(KaTeX::cssIn(std::nullopt), QString());
    EXPECT_EQ(KaTeX::readIn(std::nullopt, u"katex.min.js"_s), QString());
    EXPECT_EQ(KaTeX::headWith(QString(), QString()),
              u"<style></style><script>\n"_s + KaTeX::renderMathFunction() + u"</script>"_s);
    EXPECT_TRUE(KaTeX::renderMathFunction().contains(u"throwOnError:false,strict:\"ignore\",trust:false"_s));
}

TEST(KaTeXResources, ShippedRendererIsSelfContainedAndInlinable)
{
    ASSERT_TRUE(KaTeX::directory());
    const QString css = KaTeX::css();
    // A relative font URL left here would still depend on a folder beside the page.
    EXPECT_FALSE(css.contains(u"url(fonts/"_s));
    EXPECT_GE(css.count(u"data:font/woff2;base64,"_s), 20);
    EXPECT_TRUE(KaTeX::script().contains(u"renderMathInElement"_s));
    EXPECT_FALSE(KaTeX::read(u"LICENSE"_s).isEmpty());
    const QString head = KaTeX::head();
    EXPECT_TRUE(head.startsWith(u"<style>"_s));
    EXPECT_TRUE(head.endsWith(u"</script>"_s));
    // Only the fragment's own closing tag may end the inline script.
    EXPECT_EQ(head.count(QRegularExpression(u"</script"_s, QRegularExpression::CaseInsensitiveOption)), 1);
    for (const QString &marker : {u"<body"_s, u"<!--"_s})
        EXPECT_FALSE(head.contains(marker, Qt::CaseInsensitive)) << marker.toStdString();
}

TEST(KaTeXResources, BuildCheckRefusesFilesThatWouldBreakTheInlineElements)
{
    QTemporaryDir dir;
    // Writes the content to a file and tells whether the CMake script accepts it. The file is
    // closed first so that the other process sees all the bytes, and -DFILES stands before -P
    // because cmake defines only the variables that precede the script.
    const auto check = [&](const QByteArray &content) {
        const QString path = dir.filePath(u"file.js"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        QProcess cmake;
        cmake.start(u"cmake"_s, {u"-DFILES="_s + path, u"-P"_s,
                                 QStringLiteral(LUMETRA_SOURCE_DIR "/src/richtext/CheckKaTeX.cmake")});
        EXPECT_TRUE(cmake.waitForFinished(30000));
        return cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
    };
    // The tag is split over two string literals, so the closing sequence does not occur in the
    // bytes and the file passes.
    EXPECT_TRUE(check("var a = '<scrip' + 't>';"));
    // Each holds a forbidden sequence, two of them in unusual letter case.
    for (const QByteArray bad : {"x='</SCRIPT>'", "<Body>", "a<!--b"}) {
        SCOPED_TRACE(bad.constData());
        EXPECT_FALSE(check(bad));
    }
}

} // namespace
} // namespace lumetra
