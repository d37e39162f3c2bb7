/*
 * Keeps a card's drop zones in step with the shared motion object, and provides the chip button
 * and deletion question that cards use. Registering first withdraws the card's earlier frames,
 * then reports those of the zones visible now. The destructor withdraws what is left.
 */
#include "board/views/BoardCard.h"

#include "board/views/CardControls.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/FocusRing.h"
#include "style/StudioStyle.h"

#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace lumetra {

BoardCard::BoardCard(BoardMotion *motion, QWidget *parent)
    : QWidget(parent)
    , m_motion(motion)
{
}

BoardCard::~BoardCard() { clearFrames(); }

void BoardCard::clearFrames()
{
    // Works from the recorded slots and not from zones(), which is pure virtual here and cannot be
    // called from the destructor. The guarded pointer is null if the motion object went first.
    if (m_motion) {
        for (const DropSlot &slot : std::as_const(m_registered))
            m_motion->clearFrame(slot, &m_owner);
    }
    m_registered.clear();
}

void BoardCard::registerFrames(QWidget *space)
{
    clearFrames();
    if (!m_motion)
        return;
    for (const auto &[slot, widget] : zones()) {
        // Tests visibility relative to `space`, so a zone counts even while `space` itself is
        // hidden. `space` must be an ancestor of the widget for mapTo to work.
        if (!widget->isVisibleTo(space))
            continue;
        const QRectF frame(widget->mapTo(space, QPoint(0, 0)), widget->size());
        m_motion->setFrame(frame, slot, &m_owner);
        m_registered.append(slot);
    }
}

ChipButton::ChipButton(const QString &icon, QWidget *parent)
    : QToolButton(parent)
    , m_icon(icon)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(26, 26);
    setFocusPolicy(Qt::TabFocus);
    openOnReturn(this);
}

void ChipButton::setIconName(const QString &icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

void ChipButton::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    update();
}

void ChipButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = StudioStyle::primary(this);
    // The fill doubles in strength under the pointer or while pressed.
    fill.setAlphaF(underMouse() || isDown() ? 0.12 : 0.06);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, fill);
    if (hasFocus())
        FocusRing::paint(painter, QRectF(rect()), 8, palette());
    QColor ink = StudioStyle::primary(this);
    ink.setAlphaF(isEnabled() ? 0.75 : 0.35);
    if (!m_label.isEmpty()) {
        painter.setPen(ink);
        painter.setFont(StudioStyle::font(12, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, m_label);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // The image's size is in device pixels, hence the division: 24 pixels at ratio 2 cover 12
    // units, which start at (26 - 12) / 2 = 7.
    const QImage image = FA::render(m_icon, 12, ink, ratio);
    const QSizeF size = QSizeF(image.size()) / ratio;
    painter.drawImage(
        QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), image);
}

QMessageBox *askToDelete(QWidget *parent, const QString &question, const QString &objectName,
                         std::function<void(bool confirmed)> done)
{
    auto *dialog =
        new QMessageBox(QMessageBox::Warning, question, question, QMessageBox::Cancel, parent);
    dialog->setObjectName(objectName);
    QPushButton *confirm =
        dialog->addButton(L10n::tr(QStringLiteral("Supprimer")), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("confirmDelete"));
    // `parent` is also the connection's context, so it must not be null, and `done` is not called
    // if it is destroyed first. Closing with Escape counts as Cancel and reports false.
    QObject::connect(dialog, &QMessageBox::finished, parent,
                     [dialog, confirm, done = std::move(done)] {
                         const bool confirmed = dialog->clickedButton() == confirm;
                         // Deferred, since the dialog is still emitting its own signal.
                         dialog->deleteLater();
                         done(confirmed);
                     });
    // Returns at once without blocking; the answer arrives through `done`, after which the
    // returned pointer soon dangles.
    dialog->open();
    return dialog;
}

} // namespace lumetra
