/*
 * Paints a tinted strip with an eye icon and a wrapped sentence chosen by the read-only reason.
 * Layout and painting both go through textRect(), so the height reserved for a width matches the
 * text drawn at that width. The reason also feeds the accessible name, which has to be set again
 * whenever the reason or the language changes.
 */
#include "shell/ReadOnlyBanner.h"

#include "model/L10n.h"
#include "style/FA.h"
#include "style/StudioStyle.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Shared by measuring and drawing; different flags in one of them would wrap the text differently
// from the height reserved.
constexpr int textFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
// Below this the text would wrap one word a line; the layout may still squeeze it.
constexpr int narrowestTextWidth = 160;

} // namespace

ReadOnlyBanner::ReadOnlyBanner(QWidget *parent)
    : QWidget(parent)
{
    setFont(StudioStyle::font(TextStyle::Callout));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(text(m_reason));
}

QString ReadOnlyBanner::text(ReadOnlyReason reason)
{
    if (reason == ReadOnlyReason::File)
        return L10n::tr(u"Consultation seule."_s) +
               L10n::tr(u" Le fichier de ce scénario est en lecture seule : vous pouvez le "
                        u"parcourir et l’exporter, mais pas le modifier. Fichier → Enregistrer "
                        u"sous… en fait une copie modifiable."_s);
    return L10n::tr(u"Consultation seule."_s) +
           L10n::tr(u" Ce scénario vous est partagé en lecture : vous pouvez le parcourir et "
                    u"l’exporter, mais pas le modifier."_s);
}

void ReadOnlyBanner::setReason(ReadOnlyReason reason)
{
    if (m_reason == reason)
        return;
    m_reason = reason;
    setAccessibleName(text(m_reason));
    // The two sentences differ in length and may wrap to different heights, so the layout must ask
    // for the size again as well as repaint.
    updateGeometry();
    update();
}

QRect ReadOnlyBanner::textRect(int width) const
{
    const int left = horizontalPadding + FA::side(iconSize) + iconSpacing;
    // The clamp keeps the measuring rectangle at least one pixel wide when the banner is narrower
    // than its paddings and icon.
    const int available = std::max(1, width - left - horizontalPadding);
    const QRect bounds =
        fontMetrics().boundingRect(QRect(0, 0, available, 100000), textFlags, text(m_reason));
    return {left, verticalPadding, available, bounds.height()};
}

int ReadOnlyBanner::heightForWidth(int width) const
{
    const int content = std::max(textRect(width).height(), FA::side(iconSize));
    // The extra pixel is the separator painted along the bottom edge: a content height of 32 gives
    // 32 + 18 + 1 = 51.
    return content + 2 * verticalPadding + 1;
}

QSize ReadOnlyBanner::sizeHint() const
{
    const int width = std::max(this->width(), 600);
    return {width, heightForWidth(width)};
}

QSize ReadOnlyBanner::minimumSizeHint() const
{
    const int width = 2 * horizontalPadding + FA::side(iconSize) + iconSpacing + narrowestTextWidth;
    // The minimum height follows the current width once there is one; taking it at the narrowest
    // width would demand the height of heavily wrapped text even in a wide window.
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

void ReadOnlyBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor tint = StudioStyle::accent(this);
    tint.setAlphaF(float(backgroundOpacity));
    painter.fillRect(rect(), tint);
    painter.fillRect(QRect(0, height() - 1, width(), 1), StudioStyle::line(this));

    const QRect textArea = textRect(width());
    // The icon sits on the first line of the text.
    const int lineHeight = fontMetrics().height();
    const int side = FA::side(iconSize);
    const QImage icon =
        FA::render(u"eye"_s, iconSize, StudioStyle::accent(this), devicePixelRatioF());
    // Centres the icon on the first line, however many follow: with a line height of 17 and a side
    // of 13 it starts 2 pixels below the top padding.
    painter.drawImage(
        QRect(horizontalPadding, verticalPadding + (lineHeight - side) / 2, side, side), icon);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textArea, textFlags, text(m_reason));
}

void ReadOnlyBanner::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setAccessibleName(text(m_reason));
}

} // namespace lumetra
