#include "assistant/panel/views/ChatBubble.h"

#include "app/style/FA.h"
#include "app/style/StudioStyle.h"
#include "model/L10n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// A rounded backing behind whatever it holds.
class Backing : public QWidget
{
public:
    Backing(std::function<QColor()> fill, qreal radius, bool capsule = false)
        : m_fill(std::move(fill))
        , m_radius(radius)
        , m_capsule(capsule)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill());
        const QRectF r(rect());
        const qreal radius = m_capsule ? r.height() / 2 : m_radius;
        painter.drawRoundedRect(r, radius, radius);
    }

private:
    std::function<QColor()> m_fill;
    qreal m_radius = 0;
    bool m_capsule = false;
};

QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

qsizetype ChatBubble::characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

ChatBubble::ChatBubble(const ChatEntry &message, QWidget *parent)
    : QWidget(parent)
    , m_message(message)
    , m_teacher(message.role == QStringView(ChatEntry::teacher))
    , m_length(characterCount(message.text))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    const Qt::Alignment side = m_teacher ? Qt::AlignRight : Qt::AlignLeft;

    if (!message.attachments.isEmpty()) {
        auto *chips = new QVBoxLayout;
        chips->setSpacing(4);
        for (const QString &name : message.attachments) {
            auto *chip = new Backing(
                [this] {
                    return withAlpha(StudioStyle::primary(StudioStyle::appearanceOf(palette())),
                                     0.07f);
                },
                0, true);
            auto *chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(10, 6, 10, 6);
            chipRow->setSpacing(5);
            chipRow->addWidget(new FA(u"doc.text"_s, 11));
            auto *label = new QLabel;
            label->setTextFormat(Qt::PlainText);
            label->setFont(StudioStyle::font(TextStyle::Caption));
            label->setText(label->fontMetrics().elidedText(name, Qt::ElideMiddle, 220));
            label->setToolTip(name.toHtmlEscaped());
            label->setProperty("fullText", name);
            chipRow->addWidget(label);
            m_chips.append(label);
            chips->addWidget(chip, 0, side);
        }
        column->addLayout(chips);
    }

    const Appearance appearance = StudioStyle::appearanceOf(palette());
    m_bubble = new Backing(
        [this] {
            const QColor accent = palette().color(QPalette::Highlight);
            return m_teacher ? accent
                             : withAlpha(StudioStyle::primary(StudioStyle::appearanceOf(palette())),
                                         0.07f);
        },
        17);
    auto *inner = new QVBoxLayout(m_bubble);
    inner->setContentsMargins(13, 9, 13, 9);
    inner->setSpacing(8);
    m_text = new QLabel;
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText,
                         m_teacher ? QColor(Qt::white) : StudioStyle::primary(appearance));
    m_text->setPalette(textPalette);
    inner->addWidget(m_text);
    if (m_length > shortenAbove) {
        m_toggle = new QPushButton;
        m_toggle->setFlat(true);
        m_toggle->setCursor(Qt::PointingHandCursor);
        m_toggle->setFont(StudioStyle::font(TextStyle::Caption, QFont::Medium));
        const QColor toggleColor =
            m_teacher ? withAlpha(Qt::white, 0.88f) : palette().color(QPalette::Highlight);
        m_toggle->setStyleSheet(
            u"QPushButton { border: none; padding: 0; text-align: left; color: %1; }"_s.arg(
                toggleColor.name(QColor::HexArgb)));
        connect(m_toggle, &QPushButton::clicked, this, [this] { setExpanded(!m_expanded); });
        inner->addWidget(m_toggle, 0, Qt::AlignLeft);
    }
    column->addWidget(m_bubble, 0, side);

    if (m_teacher) {
        row->addSpacing(freeSide);
        row->addStretch(1);
        row->addLayout(column, 100);
    } else {
        row->addLayout(column, 100);
        row->addStretch(1);
        row->addSpacing(freeSide);
    }
    refresh();
}

void ChatBubble::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    refresh();
}

QStringList ChatBubble::chipTexts() const
{
    QStringList names;
    for (const QLabel *chip : m_chips)
        names.append(chip->property("fullText").toString());
    return names;
}

void ChatBubble::refresh()
{
    const bool whole = m_expanded || m_length <= shortenAbove;
    m_text->setText(whole ? m_message.text : m_message.preview(previewLimit));
    if (m_toggle) {
        m_toggle->setText(m_expanded ? L10n::tr(u"Réduire"_s)
                                     : L10n::fmt(u"Afficher tout (%@ caractères)"_s,
                                                 QLocale().toString(qint64(m_length))));
    }
}

} // namespace lumetra
