/*
 * Builds a row of icon keys, one for each formatting action, and forwards clicks to the
 * controller. The keys hold no formatting logic: a click becomes perform(action). The math popover
 * is driven by the controller's request rather than by the click, so followMathRequest() opens or
 * closes it whenever that request changes.
 */
#include "richtext/views/MarkdownToolbar.h"

#include "model/L10n.h"
#include "richtext/MarkdownEditorController.h"
#include "richtext/views/MathAssistant.h"
#include "style/FA.h"
#include "style/StudioStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace lumetra {

ToolbarKey::ToolbarKey(MarkdownAction action, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(action)
{
    setCursor(Qt::PointingHandCursor);
    // Without focus of its own, a clicked key leaves the keyboard focus in the text being
    // formatted.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(
        L10n::format(u"%@ (%@)"_s,
                     {MarkdownActions::title(action), MarkdownActions::shortcutLabel(action)},
                     L10n::locale())
            .toHtmlEscaped());
    setAccessibleName(MarkdownActions::title(action));
    setFixedSize(sizeHint());
}

void ToolbarKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Appearance a = StudioStyle::appearanceOf(palette());
    QColor backing = StudioStyle::primary(a);
    // The backing has three strengths: 0.05 at rest, 0.1 under the pointer and 0.16 while pressed,
    // which wins over hovering.
    backing.setAlphaF(float(isDown() ? 0.16 : backingOpacity()));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 7, 7);
    p.fillPath(path, backing);
    const qreal dpr = devicePixelRatioF();
    const QImage icon =
        FA::render(MarkdownActions::symbol(m_action), 13, StudioStyle::primary(a), dpr);
    // The image is measured in device pixels: one 26 pixels wide at a ratio of 2 is drawn 13 wide,
    // starting at (30 - 13) / 2 = 8.5.
    const QSizeF size = QSizeF(icon.size()) / dpr;
    p.drawImage(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
                icon);
}

void ToolbarKey::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    // paintEvent() reads m_hovering through backingOpacity(), so the flag shows only after a
    // repaint.
    update();
}

void ToolbarKey::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

MarkdownToolbar::MarkdownToolbar(MarkdownEditorController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setAccessibleName(L10n::tr(u"Barre de formatage Markdown"_s));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (MarkdownAction action : MarkdownActions::allCases()) {
        if (action == MarkdownAction::link || action == MarkdownAction::math) {
            auto *divider = new QFrame(this);
            divider->setFrameShape(QFrame::VLine);
            divider->setFixedHeight(18);
            divider->setContentsMargins(3, 0, 3, 0);
            row->addSpacing(3);
            row->addWidget(divider, 0, Qt::AlignVCenter);
            row->addSpacing(3);
        }
        auto *key = new ToolbarKey(action, this);
        connect(key, &QAbstractButton::clicked, this, [this, action] {
            // The controller is not owned here and may be gone by the time of the click.
            if (m_controller)
                m_controller->perform(action);
        });
        row->addWidget(key, 0, Qt::AlignVCenter);
        m_keys.append(key);
    }
    row->addStretch(1);
    if (m_controller)
        connect(m_controller, &MarkdownEditorController::mathRequestChanged, this,
                &MarkdownToolbar::followMathRequest);
}

// The action's number is the index, so allCases() must list the actions in enum order starting at
// 0. An index outside the list gives null.
ToolbarKey *MarkdownToolbar::key(MarkdownAction action) const { return m_keys.value(int(action)); }

void MarkdownToolbar::followMathRequest()
{
    if (!m_controller)
        return;
    // Closing also deletes the popover through WA_DeleteOnClose, and the QPointer then turns null
    // by itself.
    if (!m_controller->mathRequest()) {
        if (m_assistant)
            m_assistant->close();
        return;
    }
    // A request that changes while the popover is open keeps it, along with the formula being
    // typed.
    if (m_assistant)
        return;
    m_assistant = new MathAssistant(m_controller, this);
    m_assistant->setAttribute(Qt::WA_DeleteOnClose);
    m_assistant->showBelow(key(MarkdownAction::math));
}

} // namespace lumetra
