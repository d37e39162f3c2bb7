/*
 * Shows one message with an icon, both in a colour that depends on whether it reports a failure.
 * display() sets everything at once, and the widget hides itself when there is nothing to say.
 */
#include "ai/accounts/views/AIStatusLine.h"

#include "style/FA.h"
#include "style/StudioStyle.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace lumetra {

AIStatusLine::AIStatusLine(QWidget *parent)
    : QWidget(parent)
    , m_icon(new FA(u"info.circle"_s, 13, this))
    , m_label(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    // Plain text keeps markup in a message from being interpreted; it is shown as typed.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_label->setFont(StudioStyle::font(TextStyle::Callout));
    layout->addWidget(m_label, 1);
    setVisible(false);
}

QColor AIStatusLine::failureColor(const QWidget *widget)
{
    return StudioStyle::appearanceOf(widget) == Appearance::Dark ? QColor(0xFF, 0x6B, 0x61)
                                                                 : QColor(0xC4, 0x22, 0x1A);
}

// Colours are worked out on each call from the current appearance, so a change of theme shows at
// the next one. The failure flag is stored even when the text is absent.
void AIStatusLine::display(const std::optional<QString> &text, bool failure)
{
    m_failure = failure;
    const QColor color = failure ? failureColor(this) : StudioStyle::secondary(this);
    m_icon->setName(failure ? u"exclamationmark.triangle"_s : u"info.circle"_s);
    m_icon->setColor(color);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, color);
    m_label->setPalette(palette);
    m_label->setText(text.value_or(QString()));
    // A missing text and an empty one are treated alike: both hide the line.
    setVisible(text.has_value() && !text->isEmpty());
}

QString AIStatusLine::text() const { return m_label->text(); }

QString AIStatusLine::iconName() const { return m_icon->name(); }

} // namespace lumetra
