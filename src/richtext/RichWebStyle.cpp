/*
 * Takes the application's colours and fonts and writes them out as the CSS of the rich web page.
 * fromPalette() fills the values, sheet() turns them into rules with the help of rgba() and
 * cssFamily(), and signature() packs the same values into a short key. RichWebCoordinator compares
 * that key to decide on a reload, so a field that sheet() uses must also appear in signature().
 */
#include "richtext/RichWebStyle.h"

#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QString rgba(const QColor &color, double alpha = 1.0)
{
    // The factor multiplies the colour's own alpha: an opaque #1d1d1f at 0.22 gives
    // rgba(29,29,31,0.22).
    const QColor c = color.toRgb();
    return u"rgba(%1,%2,%3,%4)"_s.arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF() * alpha, 'g', 3));
}

// A family name as a CSS string that can neither end the string nor the style element.
QString cssFamily(const QString &family)
{
    QString out = u"\""_s;
    for (const QChar c : family) {
        // The space ends the hex escape; without it a following digit would be read as part of the
        // code. A double quote followed by 5 becomes \22 5.
        if (c == u'"' || c == u'\\' || c == u'<' || c.unicode() < 0x20)
            out += u'\\' + QString::number(c.unicode(), 16) + u' ';
        else
            out += c;
    }
    return out + u'"';
}

} // namespace

RichWebStyle RichWebStyle::fromPalette(const QPalette &palette, const QFont &font)
{
    RichWebStyle style;
    // The Active group is named explicitly, so the colours do not depend on whether the window has
    // focus.
    style.text = palette.color(QPalette::Active, QPalette::WindowText);
    style.link = palette.color(QPalette::Active, QPalette::Link);
    style.fontFamily = font.family();
    style.monospaceFamily = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // Lightness runs from 0 to 255, and the lower half counts as dark.
    style.dark = palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
    return style;
}

QString RichWebStyle::sheet() const
{
    const QString sans = cssFamily(fontFamily) + u",sans-serif"_s;
    const QString mono = cssFamily(monospaceFamily) + u",monospace"_s;
    // RichWebCoordinator::page() sets --size and --pad on the body element; 14px and 0 are the
    // fallbacks. The flow-root rule keeps the children's margins inside the body, whose height the
    // page's script measures.
    const QStringList lines = {
        u":root{color-scheme:"_s + (dark ? u"dark"_s : u"light"_s) + u'}',
        u"html,body{margin:0;padding:0;background:transparent}"_s,
        u"body{font-family:"_s + sans + u";font-size:var(--size,14px);line-height:1.55;color:"_s
            + rgba(text)
            + u";-webkit-font-smoothing:antialiased;word-wrap:break-word;padding:var(--pad,0)}"_s,
        u"body>*:first-child,#content>*:first-child{margin-top:0}body>*:last-child,"
        "#content>*:last-child{margin-bottom:0}"_s,
        u"body{display:flow-root}"_s,
        u"p{margin:0 0 .7em}h1,h2,h3,h4{line-height:1.25;margin:1.1em 0 .45em}h2{font-size:1.35em}"
        "h3{font-size:1.15em}h4{font-size:1em}"_s,
        u"ul,ol{margin:0 0 .7em;padding-left:1.4em}li{margin:.15em 0}"_s,
        u"blockquote{margin:0 0 .7em;padding:.1em .9em;border-left:3px solid "_s + rgba(text, 0.22)
            + u";color:"_s + rgba(text, 0.72) + u'}',
        u"a{color:"_s + rgba(link) + u";text-decoration:none}a:hover{text-decoration:underline}"_s,
        u"code{font:.92em "_s + mono + u";background:"_s + rgba(text, 0.08)
            + u";padding:.05em .3em;border-radius:4px}"_s,
        u".math-block{margin:.6em 0;overflow-x:auto}.katex-display{margin:.4em 0}"_s,
        u".empty{color:"_s + rgba(text, 0.45) + u'}',
        u"table{border-collapse:collapse;width:100%;margin:.4em 0 1em;font-size:.95em}"_s,
        u"th,td{text-align:left;vertical-align:top;padding:.45em .6em;border-bottom:1px solid "_s
            + rgba(text, 0.12) + u'}',
        u"th{font-weight:600;color:"_s + rgba(text, 0.70) + u'}',
        u"kbd{font:600 .85em "_s + sans + u";border:1px solid "_s + rgba(text, 0.20)
            + u";border-bottom-width:2px;border-radius:5px;padding:0 .35em;white-space:nowrap}"_s,
    };
    return lines.join(u'\n');
}

QString RichWebStyle::signature() const
{
    // HexArgb includes the alpha, so a colour that differs only in opacity counts as a change. The
    // defaults give "#ff1d1d1f,#ff0066cc,sans-serif,monospace,light".
    return text.name(QColor::HexArgb) + u',' + link.name(QColor::HexArgb) + u',' + fontFamily
           + u',' + monospaceFamily + u',' + (dark ? u"dark"_s : u"light"_s);
}

} // namespace lumetra
