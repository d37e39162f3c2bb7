/*
 * Draws the resting line of a text field with its formulas as images. attach installs a painter on
 * the field; each paint cuts the text at its math spans, draws the plain runs as text and asks the
 * window's formula images for each formula. One that has no image yet is drawn as written and its
 * key is remembered; when that key is reported ready, the field repaints and asks again.
 */
#include "richtext/views/InlineFormulas.h"

#include "richtext/FormulaImages.h"
#include "richtext/RichTextPatterns.h"
#include "richtext/views/WindowFormulas.h"
#include "style/LazyTextField.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

class Formulas : public QObject
{
public:
    // A child of the field, which therefore deletes it; the painter lambda captures this object
    // and relies on it living that long.
    explicit Formulas(LazyTextField *field)
        : QObject(field)
        , m_field(field)
    {
        field->setRestingLinePainter([this](QPainter &painter, const QRect &line,
                                            const QString &text,
                                            bool elide) { paint(painter, line, text, elide); });
    }

private:
    // Looked up when painting, by then the field is in its window.
    FormulaImages *images()
    {
        // A failed lookup is not remembered, so the next paint tries again. The connection is made
        // once for each source found.
        if (!m_images) {
            m_images = WindowFormulas::find(m_field);
            if (m_images)
                connect(m_images, &FormulaImages::ready, this, [this](const FormulaImageKey &key) {
                    // Keys this field is not waiting for cause no repaint.
                    if (m_waiting.remove(key))
                        m_field->update();
                });
        }
        return m_images;
    }

    void paint(QPainter &painter, const QRect &line, const QString &text, bool elide)
    {
        const QFontMetricsF metrics(painter.font());
        // Without a dollar sign there can be no formula, so the common case skips the pattern
        // search.
        if (!text.contains(u'$') || RichText::hasLoneSurrogate(text)) {
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             elide ? metrics.elidedText(text, Qt::ElideRight, line.width()) : text);
            return;
        }
        // Text drawn at a point sits on its baseline. With a line from 0 to 20, a font height of
        // 16 and an ascent of 12, it is 0 + 2 + 12 = 14.
        const qreal baseline =
            line.top() + (line.height() - metrics.height()) / 2 + metrics.ascent();
        const qreal right = line.left() + line.width();
        const QString ellipsis(QChar(0x2026));
        qreal x = line.left();
        bool full = false;
        // Each piece is drawn while it fits; the first that does not ends the line elided.
        auto write = [&](QStringView run) {
            if (full || run.isEmpty())
                return;
            const QString piece = run.toString();
            const qreal advance = metrics.horizontalAdvance(piece);
            if (elide && x + advance > right) {
                painter.drawText(QPointF(x, baseline),
                                 metrics.elidedText(piece, Qt::ElideRight, right - x));
                full = true;
                return;
            }
            painter.drawText(QPointF(x, baseline), piece);
            x += advance;
        };
        painter.save();
        // When the line is not elided, pieces run on past the right edge and the clip cuts them.
        painter.setClipRect(line);
        const QStringView view(text);
        qsizetype last = 0;
        auto it = RichText::Patterns::shared().mathSpan.globalMatch(text);
        while (it.hasNext() && !full) {
            const auto match = it.next();
            const QStringView whole = view.sliced(match.capturedStart(), match.capturedLength());
            // "$$x$$" loses two signs at each end and "$x$" one; both leave "x".
            const qsizetype cut = whole.startsWith(u"$$") ? 2 : 1;
            write(view.sliced(last, match.capturedStart() - last));
            last = match.capturedEnd();
            if (full)
                break;
            // On one line a display formula is drawn inline, at the text's size.
            const FormulaImageKey key{whole.sliced(cut, whole.size() - 2 * cut).toString(), false,
                                      qreal(QFontInfo(painter.font()).pixelSize()),
                                      painter.pen().color().rgba(), m_field->devicePixelRatioF()};
            FormulaImages *formulas = images();
            const std::optional<FormulaImage> typeset =
                formulas ? formulas->image(key) : std::nullopt;
            // No value means the image is still to come, so its key is kept; a null image is
            // already an answer and is not waited for. Both are drawn as written.
            if (!typeset && formulas)
                m_waiting.insert(key);
            if (!typeset || typeset->image.isNull()) {
                write(whole);
                continue;
            }
            const QSizeF size = typeset->image.deviceIndependentSize();
            // An image cannot be shortened like text, so the ellipsis takes its place.
            if (elide && x + size.width() > right) {
                painter.drawText(QPointF(x, baseline), ellipsis);
                full = true;
                continue;
            }
            // The depth is how far the image reaches below the baseline: baseline 14, depth 3 and
            // height 12 put it from 5 to 17.
            painter.drawImage(QRectF(QPointF(x, baseline + typeset->depth - size.height()), size),
                              typeset->image);
            x += size.width();
        }
        write(view.sliced(last));
        painter.restore();
    }

    LazyTextField *m_field;
    QPointer<FormulaImages> m_images;
    QSet<FormulaImageKey> m_waiting;
};

} // namespace

void InlineFormulas::attach(LazyTextField *field) { new Formulas(field); }

} // namespace lumetra
