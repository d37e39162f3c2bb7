/*
 * Paints a folder as a rounded pill with a colour dot and its name, sized from the font and the
 * text. The folder supplies the text, tooltip and tint, so setFolder renews these and asks for a
 * new layout and repaint. Whether a tap callback was given at construction decides if the badge
 * reacts to mouse and keyboard.
 */
#include "library/views/FolderPillBadge.h"

#include "style/StudioStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace lumetra {

namespace {

constexpr int kPadX = 7;
constexpr int kPadY = 2;
constexpr int kDot = 6;
constexpr int kGap = 4;

} // namespace

FolderPillBadge::FolderPillBadge(ScenarioOrgFolder folder, std::function<void()> onTap,
                                 QWidget *parent)
    : QAbstractButton(parent)
    , m_folder(std::move(folder))
    , m_onTap(std::move(onTap))
{
    setFont(StudioStyle::font(TextStyle::Caption, QFont::Medium));
    setText(m_folder.name);
    // Escaped because a tooltip that looks like HTML is rendered as rich text.
    setToolTip(m_folder.name.toHtmlEscaped());
    setAccessibleName(m_folder.name);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_onTap)
                m_onTap();
        });
    } else {
        // Without a callback, clicks pass through to the widget underneath and the badge is
        // skipped in the tab order.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void FolderPillBadge::setFolder(ScenarioOrgFolder folder)
{
    m_folder = std::move(folder);
    setText(m_folder.name);
    setToolTip(m_folder.name.toHtmlEscaped());
    updateGeometry();
    update();
}

QSize FolderPillBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // For a name 50 pixels wide in a 14 pixel line: 14 + 6 + 4 + 50 = 74 wide and 14 + 4 = 18
    // high.
    return {kPadX * 2 + kDot + kGap + metrics.horizontalAdvance(text()),
            metrics.height() + kPadY * 2};
}

void FolderPillBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = folderDisplayColor(m_folder.color);
    QColor fill = tint;
    // Pressed wins over hovered, and hovering deepens the fill only when there is a tap action.
    fill.setAlphaF(isDown() ? 0.28f : (underMouse() && m_onTap ? 0.22f : 0.15f));
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(path, fill);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(QRectF(kPadX, (height() - kDot) / 2.0, kDot, kDot));
    painter.setPen(StudioStyle::primary(this));
    // The text starts after padding, dot and gap, 7 + 6 + 4 = 17 pixels in, and is elided if the
    // layout grants less than the hint.
    const QRect textRect = rect().adjusted(kPadX + kDot + kGap, 0, -kPadX, 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textRect.width()));
}

} // namespace lumetra
