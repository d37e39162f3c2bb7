/*
 * Turns the KaTeX files in the resources into one HTML head fragment. The *In functions do the
 * work for a given folder, while css() and script() keep their results for the resource folder and
 * head() joins them. A missing folder or file comes through as empty text, not as an error.
 */
#include "richtext/KaTeX.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace lumetra::KaTeX {

namespace {

constexpr QStringView kResourceFolder = u":/Web/katex";

std::optional<QByteArray> bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::optional<QString> directory()
{
    static const std::optional<QString> folder = []() -> std::optional<QString> {
        const QString path = kResourceFolder.toString();
        if (QFileInfo(path).isDir())
            return path;
        return std::nullopt;
    }();
    return folder;
}

QString readIn(const std::optional<QString> &folder, const QString &name)
{
    if (!folder)
        return {};
    const auto bytes = bytesOf(QDir(*folder).filePath(name));
    if (!bytes)
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    // One malformed sequence discards the whole file, so callers never get text with replacement
    // characters in it.
    if (decoder.hasError())
        return {};
    return text;
}

QString read(const QString &name)
{
    return readIn(directory(), name);
}

// Each font-face rule keeps one source, the embedded WOFF2 data; a font whose file is missing
// keeps its relative reference.
QString cssIn(const std::optional<QString> &folder)
{
    const QString sheet = readIn(folder, u"katex.min.css"_s);
    if (!folder)
        return sheet;
    // Matches from the WOFF2 source up to the next semicolon or brace, so the fallback formats
    // after it go too. In src:url(fonts/A.woff2) format("woff2"),url(fonts/A.woff) format("woff")}
    // the match stops before the brace and captures A.
    static const QRegularExpression source(uR"(src:url\(fonts/([A-Za-z0-9_-]+)\.woff2\)[^;}]*)"_s);
    const QDir fonts(QDir(*folder).filePath(u"fonts"_s));
    QString out;
    out.reserve(sheet.size() * 2);
    qsizetype last = 0;
    auto it = source.globalMatch(sheet);
    while (it.hasNext()) {
        const auto m = it.next();
        // Copies the text between the previous match and this one; `last` marks the end of what
        // has been handled.
        out += QStringView(sheet).sliced(last, m.capturedStart() - last);
        const auto bytes = bytesOf(fonts.filePath(m.captured(1) + u".woff2"_s));
        if (bytes) {
            out += u"src:url(data:font/woff2;base64,"_s + QString::fromLatin1(bytes->toBase64())
                   + u") format(\"woff2\")"_s;
        } else {
            out += m.captured();
        }
        last = m.capturedEnd();
    }
    out += QStringView(sheet).sliced(last);
    return out;
}

QString scriptIn(const std::optional<QString> &folder)
{
    // The newline keeps a line comment at the end of the first script from swallowing the start of
    // the second.
    return readIn(folder, u"katex.min.js"_s) + u'\n' + readIn(folder, u"auto-render.min.js"_s);
}

QString renderMathFunction()
{
    // The double dollar comes first because delimiters are tried in order; with the single one
    // first, $$ would read as an empty inline formula.
    return u"function renderMath(root){ if (window.renderMathInElement) renderMathInElement(root, "
           "{delimiters:[{left:\"$$\",right:\"$$\",display:true},{left:\"$\",right:\"$\","
           "display:false}],throwOnError:false,strict:\"ignore\",trust:false}); }"_s;
}

QString headWith(const QString &css, const QString &script)
{
    // Both texts go in unescaped, so neither may contain the closing tag of its own element.
    return u"<style>"_s + css + u"</style><script>"_s + script + u'\n' + renderMathFunction()
           + u"</script>"_s;
}

QString css()
{
    static const QString value = cssIn(directory());
    return value;
}

QString script()
{
    static const QString value = scriptIn(directory());
    return value;
}

QString head()
{
    return headWith(css(), script());
}

} // namespace lumetra::KaTeX
