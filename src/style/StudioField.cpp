/*
 * Draws a labelled text field around one editor, which the constructor picks for good. Edits leave
 * as textEdited, except while setText holds m_settingText true. Focus given to the field goes to
 * the editor, its focus proxy, whose focus events pass through eventFilter to setFocused. That
 * runs an animation whose values land in m_ringOpacity, and paintEvent draws the ring from it.
 */
#include "style/StudioField.h"

#include "style/GrowingTextEdit.h"
#include "style/StudioStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace lumetra {

StudioField::StudioField(const QString &label, bool multiline, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_multiline(multiline)
    , m_ring(new QVariantAnimation(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    QWidget *editorWidget = nullptr;
    if (multiline) {
        m_area = new GrowingTextEdit(minimumMultilineLines, maximumLines, this);
        m_area->setPlaceholderText(label);
        connect(m_area, &QTextEdit::textChanged, this, [this] {
            if (!m_settingText)
                emit textEdited(m_area->toPlainText());
        });
        editorWidget = m_area;
    } else {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        m_line->setPlaceholderText(label);
        m_line->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        // Any change but our own setText, so text set through accessibility is reported too.
        connect(m_line, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (!m_settingText)
                emit textEdited(text);
        });
        editorWidget = m_line;
    }
    editorWidget->setAccessibleName(label);
    editorWidget->installEventFilter(this);
    layout->addWidget(editorWidget);
    setFocusProxy(editorWidget);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);

    m_ring->setDuration(150);
    m_ring->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_ring, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_ringOpacity = v.toReal();
        update();
    });
}

QWidget *StudioField::editor() const
{
    // Exactly one of m_area and m_line is set, as m_multiline says; the cast gives both branches
    // one pointer type.
    return m_multiline ? static_cast<QWidget *>(m_area) : m_line;
}

QString StudioField::text() const { return m_multiline ? m_area->toPlainText() : m_line->text(); }

void StudioField::setText(const QString &text)
{
    // Setting equal text would still move the cursor and clear the undo history.
    if (text == this->text())
        return;
    // Both editors emit textChanged inside the call below, so the flag must be up before it and
    // down right after.
    m_settingText = true;
    if (m_multiline)
        m_area->setPlainText(text);
    else
        m_line->setText(text);
    m_settingText = false;
}

bool StudioField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor()) {
        if (event->type() == QEvent::FocusIn)
            setFocused(true);
        else if (event->type() == QEvent::FocusOut)
            setFocused(false);
    }
    return QWidget::eventFilter(watched, event);
}

void StudioField::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_ring->stop();
    // Start from the opacity on screen: focus lost at 0.3 fades from 0.3 to 0 without a jump.
    m_ring->setStartValue(m_ringOpacity);
    m_ring->setEndValue(focused ? 0.65 : 0.0);
    m_ring->start();
    emit focusedChanged(focused);
}

void StudioField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Appearance a = StudioStyle::appearanceOf(palette());
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    p.fillPath(path, StudioStyle::field(a));
    if (m_ringOpacity > 0) {
        QColor ring = StudioStyle::accent(a);
        ring.setAlphaF(float(m_ringOpacity));
        // A 2-pixel pen straddles its path, so insetting by 1 keeps the ring inside the widget;
        // the radius drops from 9 to 8 to stay parallel to the fill's edge.
        p.setPen(QPen(ring, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius - 1,
                          cornerRadius - 1);
    }
}

} // namespace lumetra
