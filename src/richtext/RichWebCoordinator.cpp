/*
 * Drives one web page through a RichWebHost and keeps it in step with the latest RichWebContent.
 * start() and update() store the value in m_parent; load() builds the page and records what it was
 * built with, and update() compares against that record to choose between a reload, a script or
 * nothing. Scripts are sent only while m_ready is set, which load() clears and loadFinished()
 * sets, so a value arriving during a load is caught up on in loadFinished(). Page events come back
 * through sizeMessage() and acceptNavigation().
 */
#include "richtext/RichWebCoordinator.h"

#include "model/L10n.h"
#include "richtext/KaTeX.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Shortest text that reads back to the same value, always with a fractional part (15 -> 15.0).
QString numberText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const bool integral = std::all_of(text.cbegin(), text.cend(),
                                      [](QChar c) { return c.isDigit() || c == u'-'; });
    if (integral)
        text += u".0"_s;
    return text;
}

QString pageScript()
{
    // The first line closes the main element that page() leaves open. The last one opens a second
    // script element for extraScript, so a syntax error there does not take these functions down
    // with it.
    const QStringList lines = {
        u"</main>"_s,
        u"<script>"_s,
        u"function report(){ try { window.webkit.messageHandlers.size.postMessage(Math.ceil("
        "document.body.getBoundingClientRect().height)); } catch(e){} }"_s,
        u"function setContent(html){ const c=document.getElementById('content'); c.innerHTML=html; "
        "document.dispatchEvent(new Event('rich-content-updated')); renderMath(c); report(); }"_s,
        u"function reveal(id){ const el=document.getElementById(id); if(!el) return; let p=el; "
        "while(p){ if(p.tagName==='DETAILS') p.open=true; p=p.parentElement; } const "
        "chapter=el.querySelector(':scope > details'); if(chapter) chapter.open=true; "
        "el.scrollIntoView({behavior:matchMedia('(prefers-reduced-motion: "
        "reduce)').matches?'instant':'smooth',block:'start'}); }"_s,
        u"renderMath(document.getElementById('content'));"_s,
        u"new ResizeObserver(report).observe(document.body); report();"_s,
        u"</script><script>"_s,
    };
    return lines.join(u'\n');
}

bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
           || c == '.' || c == '_' || c == '~';
}

} // namespace

// The host is kept by reference and must outlive this object.
RichWebCoordinator::RichWebCoordinator(RichWebHost &host) : m_host(host) {}

QString RichWebCoordinator::jsString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'"': out += u"\\\""_s; break;
        case u'\\': out += u"\\\\"_s; break;
        case u'/': out += u"\\/"_s; break;
        case u'\b': out += u"\\b"_s; break;
        case u'\f': out += u"\\f"_s; break;
        case u'\n': out += u"\\n"_s; break;
        case u'\r': out += u"\\r"_s; break;
        case u'\t': out += u"\\t"_s; break;
        default:
            if (c.unicode() < 0x20) {
                out += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QChar(u'0'));
            } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            } else if (c.isSurrogate()) {
                out += QChar(QChar::ReplacementCharacter); // repaired like invalid UTF-8
            } else {
                out += c;
            }
        }
    }
    out += u'"';
    return out;
}

QString RichWebCoordinator::styleSignature(const RichWebContent &value)
{
    // Holds only what is fixed when a page is built. Body, anchor, height and onNavigate are left
    // out, as a change in them alone need not reload. The default sizes give "14.0|0.0|" at the
    // start.
    return numberText(value.fontSize) + u'|' + numberText(value.padding) + u'|' + value.extraStyle
           + u'|' + value.extraScript + u'|' + value.style.signature();
}

QString RichWebCoordinator::page(const RichWebContent &value, const QString &body, bool withMath,
                                 const QString &language)
{
    QString html;
    html += u"<!doctype html><html lang=\""_s + language
            + u"\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
              "content=\"width=device-width, initial-scale=1\">"_s;
    // The page's script calls renderMath() either way, so a page without the full math head still
    // needs the function defined.
    html += withMath ? KaTeX::head()
                     : u"<script>"_s + KaTeX::renderMathFunction() + u"</script>"_s;
    html += u"\n<style>"_s + value.style.sheet() + value.extraStyle;
    // Sizes are cut to whole pixels: 14.9 gives 14px.
    html += u"</style></head>\n<body style=\"--size:"_s
            + QString::number(static_cast<long long>(std::trunc(value.fontSize))) + u"px;--pad:"_s
            + QString::number(static_cast<long long>(std::trunc(value.padding)))
            + u"px\"><main id=\"content\">"_s;
    html += body;
    html += pageScript() + value.extraScript + u"</script></body></html>"_s;
    return html;
}

qsizetype RichWebCoordinator::inlineUrlLength(const QString &page)
{
    // The engine percent-encodes the page into "data:text/html;charset=UTF-8,…".
    const QByteArray bytes = page.toUtf8();
    qsizetype length = qsizetype(sizeof("data:text/html;charset=UTF-8,") - 1);
    // For "a b" the result is 29 + 1 + 3 + 1 = 34; a character of two UTF-8 bytes such as "é" adds
    // 6.
    for (const char c : bytes)
        length += isUnreserved(c) ? 1 : 3;
    return length;
}

void RichWebCoordinator::start(RichWebContent value)
{
    m_parent = std::move(value);
    load();
}

void RichWebCoordinator::load()
{
    if (!m_parent)
        return;
    const RichWebContent &value = *m_parent;
    m_ready = false;
    m_shownBody = value.body;
    // The new page has not scrolled anywhere yet, so the anchor has to be revealed again.
    m_shownAnchor.reset();
    m_loadedStyle = styleSignature(value);
    // Only a preview, which has a contentHeight, goes without the renderer, and only while its
    // body has no "$".
    m_loadedMath = !value.contentHeight || value.body.contains(u'$');
    const QString language = L10n::language();
    QString html = page(value, value.body, m_loadedMath, language);
    if (inlineUrlLength(html) > kMaxInlinePageUrl) {
        // Recording an empty body makes loadFinished() see a difference and send the real one by
        // script.
        m_shownBody.clear();
        html = page(value, QString(), m_loadedMath, language);
    }
    m_host.loadPage(html);
}

void RichWebCoordinator::setContent(const QString &body)
{
    m_shownBody = body;
    m_host.runScript(u"setContent("_s + jsString(body) + u')');
}

void RichWebCoordinator::reveal(const QString &anchor)
{
    // Remembered so that update() does not scroll again for the same anchor.
    m_shownAnchor = anchor;
    m_host.runScript(u"reveal("_s + jsString(anchor) + u')');
}

void RichWebCoordinator::update(RichWebContent value)
{
    m_parent = std::move(value);
    const RichWebContent &current = *m_parent;
    if (styleSignature(current) != m_loadedStyle) {
        load();
    } else if (m_loadedMath || !current.body.contains(u'$')) {
        // While the page is loading nothing is sent; m_parent already holds the new body for
        // loadFinished() to compare.
        if (current.body != m_shownBody && m_ready)
            setContent(current.body);
    } else {
        load();
    }
    // If load() ran above, m_ready is false by now and the anchor waits for loadFinished().
    if (m_parent->anchor && m_parent->anchor != m_shownAnchor && m_ready)
        reveal(*m_parent->anchor);
}

void RichWebCoordinator::loadFinished()
{
    m_ready = true;
    if (!m_parent)
        return;
    if (!m_loadedMath && m_parent->body.contains(u'$')) {
        load();
        return;
    }
    if (m_parent->body != m_shownBody)
        setContent(m_parent->body);
    // Comes after the body, since the element with this id may exist only in the new content.
    if (m_parent->anchor)
        reveal(*m_parent->anchor);
}

// Links open outside only for the web and mail schemes: a page must never hand a file, a custom
// scheme or a script URL to the desktop's handlers.
bool RichWebCoordinator::acceptNavigation(Navigation kind, const QUrl &url)
{
    // Navigations that no click caused, such as the load of the page itself, must pass.
    if (kind != Navigation::LinkActivation || url.isEmpty())
        return true;
    if (m_parent && m_parent->onNavigate && m_parent->onNavigate(url))
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"about")
        return true;
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        m_host.openExternally(url);
    // Web and mail links end here too, so the page stays in the view while they open outside;
    // other schemes are simply dropped.
    return false;
}

void RichWebCoordinator::sizeMessage(const QVariant &body)
{
    const auto type = body.metaType().id();
    const bool number = type == QMetaType::Double || type == QMetaType::Int
                        || type == QMetaType::LongLong || type == QMetaType::UInt
                        || type == QMetaType::ULongLong || type == QMetaType::Float;
    if (!number || !m_parent || !m_parent->contentHeight)
        return;
    const double height = body.toDouble();
    if (!std::isfinite(height))
        return;
    // A difference of half a pixel or less is ignored: 200 to 200.4 is silent, 200 to 201 is
    // reported. The new height is stored before the host is told, so a repeat of the same message
    // stops here.
    if (std::abs(*m_parent->contentHeight - height) > 0.5) {
        m_parent->contentHeight = height;
        m_host.contentHeightChanged(height);
    }
}

} // namespace lumetra
