/*
 * Turns one formula at a time into an image by rendering it with KaTeX in a web view kept off the
 * screen. typeset stores the job and makes the page at first need; begin then renders the formula,
 * measure reads its box and baseline, grabWhenDrawn takes and tints a frame, and complete calls
 * back, with a null image on failure. The steps are asynchronous, so each answer is checked
 * against the job's sequence number. A new typeset replaces the job in hand, whose callback is
 * then lost, so callers must wait for one to finish.
 */
#include "richtext/views/KaTeXPage.h"

#include "richtext/KaTeX.h"
#include "richtext/RichWebCoordinator.h"

#include <QPixmap>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The corner square tells which formula a grabbed frame shows: the compositor delivers frames
// after the script that changed the page has returned.
QColor sentinelColour(int sequence)
{
    // Neighbouring marks differ by 5, more than the tolerance of 2 in nearly. Colours repeat after
    // 50 marks: 1 and 51 both give red 5 and green 250.
    const int red = (sequence % 50) * 5;
    return QColor(red, 255 - red, 0);
}

bool nearly(QRgb pixel, const QColor &colour)
{
    return std::abs(qRed(pixel) - colour.red()) <= 2 &&
           std::abs(qGreen(pixel) - colour.green()) <= 2 && qBlue(pixel) <= 2;
}

QString pageHtml()
{
    // The square ends at 4 px and the formula starts at 8 px, so neither covers the other. typeset
    // appends an empty inline block whose bottom edge marks the baseline. measure returns null
    // while fonts are loading, before it colours the square, so a new mark means that the measures
    // were taken with the fonts loaded.
    return u"<!doctype html><html><head><meta charset=\"utf-8\">"
           "<link rel=\"stylesheet\" href=\"katex.min.css\"><script src=\"katex.min.js\"></script>"
           "<style>html,body{margin:0;padding:0;background:#fff;color:#000;overflow:hidden}"
           "#s{position:absolute;left:0;top:0;width:4px;height:4px}"
           "#f{position:absolute;left:8px;top:8px;display:inline-block;white-space:nowrap}"
           ".katex-display{margin:0}</style></head><body><div id=\"s\"></div><span id=\"f\">"
           "</span><script>"
           "function typeset(src,display,size){const f=document.getElementById('f');"
           "f.style.fontSize=size+'px';try{katex.render(src,f,{displayMode:display,"
           "throwOnError:true,strict:'ignore',trust:false,output:'html'});}catch(e){"
           "f.textContent='';return false;}const b=document.createElement('span');b.id='b';"
           "b.style.cssText='display:inline-block;width:0;height:0';"
           "(f.querySelector('.katex')||f).appendChild(b);return true;}"
           "function measure(seq,cr,cg){"
           "let l=1e9,t=1e9,r=-1e9,d=-1e9;for(const e of document.querySelectorAll('#f .base')){"
           "const k=e.getBoundingClientRect();l=Math.min(l,k.left);r=Math.max(r,k.right);}"
           "for(const e of document.querySelectorAll('#f .strut')){"
           "const k=e.getBoundingClientRect();t=Math.min(t,k.top);d=Math.max(d,k.bottom);}"
           "const b=document.getElementById('b').getBoundingClientRect();"
           "if(document.fonts.status!=='loaded')return null;"
           "document.getElementById('s').style.background='rgb('+cr+','+cg+',0)';"
           "return [l,t,r-l,d-t,b.bottom,innerWidth,innerHeight];}"
           "</script></body></html>"_s;
}

// Needs one pixel darker than mid-grey to count as drawn; an empty image is blank too.
bool blank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return false;
    return true;
}

// The page's black-on-white coverage, in `colour`.
QImage tinted(const QImage &coverage, QRgb colour)
{
    QImage out(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    const QImage in = coverage.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < in.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(in.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < in.width(); ++x) {
            // Darkness becomes opacity: white gives 0, and a grey of 55 gives 200 in an opaque
            // colour or 100 in one of alpha 128.
            const int alpha = (255 - qGray(src[x])) * qAlpha(colour) / 255;
            dst[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
        }
    }
    return out;
}

} // namespace

KaTeXPage::KaTeXPage(QObject *parent)
    : QObject(parent)
{
}

// The view is created without a parent, so nothing else deletes it.
KaTeXPage::~KaTeXPage() { delete m_view; }

void KaTeXPage::typeset(const FormulaImageKey &key, Done done)
{
    m_job.emplace();
    m_job->key = key;
    m_job->done = std::move(done);
    m_clock.start();
    // While the page is still loading, nothing starts here: the loadFinished handler begins the
    // stored job.
    if (!m_view)
        makePage();
    else if (m_loaded)
        begin();
}

void KaTeXPage::makePage()
{
    m_loaded = false;
    m_view = new QWebEngineView();
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->resize(640, 160);
    connect(m_view->page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_loaded = ok;
        if (!m_job)
            return;
        if (ok)
            begin();
        else
            complete({});
    });
    load(m_view->page());
    // Shown although it stays off the screen, so that the view lays out and draws the frames to
    // grab.
    m_view->show();
}

void KaTeXPage::load(QWebEnginePage *page)
{
    // tinted reads darkness as coverage, so the ground must be white.
    page->setBackgroundColor(Qt::white);
    // The renderer and its style sheet are found beside the page in the resources rather than
    // written into it: the page stays small (the engine keeps several copies of a page's address,
    // and one holding the whole renderer and its fonts weighs megabytes each) and each font is
    // read only when a formula uses it. An origin in the resources reads no file.
    const std::optional<QString> folder = KaTeX::directory();
    // Without a folder the renderer is not found, the call to katex.render fails inside the
    // script's try, and the formula ends as a null image.
    page->setHtml(pageHtml(), folder ? QUrl(u"qrc"_s + *folder + u'/') : QUrl());
}

void KaTeXPage::begin()
{
    // Chosen so that the grabbed pixels match the requested ones: 16 px at ratio 2 in a view of
    // ratio 1 is set at 32 px.
    const qreal size =
        m_job->key.pixelSize * m_job->key.devicePixelRatio / m_view->devicePixelRatioF();
    const QString call = u"typeset(%1,%2,%3)"_s.arg(RichWebCoordinator::jsString(m_job->key.source),
                                                    m_job->key.display ? u"true"_s : u"false"_s,
                                                    QString::number(size, 'f', 3));
    const int sequence = ++m_sequence;
    m_job->sequence = sequence;
    m_view->page()->runJavaScript(call, [this, sequence](const QVariant &ok) {
        if (!m_job || m_job->sequence != sequence)
            return;
        if (ok.toBool())
            measure();
        else
            complete({});
    });
}

void KaTeXPage::measure()
{
    if (!m_job || !m_view)
        return;
    const int sequence = ++m_sequence;
    m_job->sequence = sequence;
    // The mark moves on only when the page shows it, so that the one before it is never taken
    // for it.
    const int mark = m_marks + 1;
    const QColor colour = sentinelColour(mark);
    m_view->page()->runJavaScript(
        u"measure(%1,%2,%3)"_s.arg(mark).arg(colour.red()).arg(colour.green()),
        [this, sequence, mark](const QVariant &result) {
            if (!m_job || m_job->sequence != sequence)
                return;
            const QVariantList v = result.toList();
            // The null returned while fonts load gives an empty list here.
            if (v.size() != 7) {
                retry(&KaTeXPage::measure);
                return;
            }
            m_marks = mark;
            const QRectF box(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble());
            const QSizeF viewport(v[5].toDouble(), v[6].toDouble());
            // A box outside the viewport would be cut off in the grab. The view only grows, and
            // the formula is measured again: a right edge at 700 in a view 640 wide makes it 732.
            if (box.right() + 8 > viewport.width() || box.bottom() + 8 > viewport.height()) {
                m_view->resize(std::max(m_view->width(), int(std::ceil(box.right())) + 32),
                               std::max(m_view->height(), int(std::ceil(box.bottom())) + 32));
                retry(&KaTeXPage::measure);
                return;
            }
            m_job->box = box;
            m_job->baseline = v[4].toDouble();
            grabWhenDrawn();
        });
}

void KaTeXPage::grabWhenDrawn()
{
    if (!m_job || !m_view)
        return;
    const QPixmap shot = m_view->grab();
    const QImage frame = shot.toImage();
    const qreal ratio = shot.devicePixelRatio();
    // The middle of the 4 px square, away from its edges: pixel 3 of 6 at ratio 1.5.
    const QPoint corner(int(2 * ratio), int(2 * ratio));
    if (!frame.valid(corner) || !nearly(frame.pixel(corner), sentinelColour(m_marks))) {
        retry(&KaTeXPage::grabWhenDrawn);
        return;
    }
    // One pixel around the box keeps the antialiased edges.
    const QRectF box = m_job->box.adjusted(-1, -1, 1, 1);
    // Rounded outwards to whole pixels. QRect includes both corner points, hence the -1: at ratio
    // 1, edges at 7.2 and 20.4 give columns 7 to 20.
    const QRect pixels(
        QPoint(int(std::floor(box.left() * ratio)), int(std::floor(box.top() * ratio))),
        QPoint(int(std::ceil(box.right() * ratio)) - 1, int(std::ceil(box.bottom() * ratio)) - 1));
    const QImage coverage = frame.copy(pixels & frame.rect());
    // A frame can come before the glyphs are drawn.
    if (blank(coverage)) {
        // Goes back to measure rather than grabbing again, so that a new mark is set and a newer
        // frame has to come.
        retry(&KaTeXPage::measure);
        return;
    }
    FormulaImage result;
    result.image = tinted(coverage, m_job->key.colour);
    result.image.setDevicePixelRatio(m_job->key.devicePixelRatio);
    // Rows below the baseline, in the key's units: last row 39 and a baseline of 17 at ratio 2
    // give (40 - 34) / 2 = 3.
    result.depth = m_job->key.display
                       ? 0
                       : std::max<qreal>(0, (pixels.bottom() + 1 - m_job->baseline * ratio) /
                                                m_job->key.devicePixelRatio);
    complete(std::move(result));
}

// Runs a step again after a short wait. The clock was started in typeset, so the limit covers the
// whole job, not one step, and a job that has moved on meanwhile drops the call.
void KaTeXPage::retry(void (KaTeXPage::*step)())
{
    if (m_clock.elapsed() > kTimeoutMs) {
        complete({});
        return;
    }
    const int sequence = m_job->sequence;
    QTimer::singleShot(16, this, [this, step, sequence] {
        if (m_job && m_job->sequence == sequence)
            (this->*step)();
    });
}

void KaTeXPage::complete(FormulaImage image)
{
    // The job is cleared before the callback runs, because the callback may call typeset at once;
    // cleared afterwards, that new job would be lost.
    Done done = std::move(m_job->done);
    m_job.reset();
    done(std::move(image));
}

} // namespace lumetra
