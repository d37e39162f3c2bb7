/*
 * Shows one chat message as attachment chips above a text bubble, all positioned by hand. The
 * constructor creates the children once; refresh() then picks the full or shortened text, and
 * place() sets the geometry for the current width. heightForWidth() and place() must add up the
 * same heights and gaps and both use bubbleWidth(), or the row would get a height that does not
 * fit its contents. A click on the toggle comes back to refresh() through setExpanded().
 */
#include "assistant/panel/views/ChatBubble.h"

#include "assistant/engine/views/AssistantWidgets.h"
#include "assistant/panel/views/Backing.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/StudioStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

using AssistantWidgets::withAlpha;

// Steps from one grapheme boundary to the next and counts the steps; the finder returns -1 at the
// end, so an empty text gives 0. A letter followed by a combining accent counts as 1, although the
// string holds 2 code units.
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
    // Chips and bubble are placed by hand (place()): their widths follow the text, and a layout
    // whose minimum followed them would never let the row shrink again.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    if (!message.attachments.isEmpty()) {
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
            // The label holds at most 220 pixels of the name, cut in the middle so that its start
            // and its extension stay readable. chipTexts() therefore reads the whole name from the
            // property set below, not from the label.
            label->setText(label->fontMetrics().elidedText(name, Qt::ElideMiddle, 220));
            label->setToolTip(name.toHtmlEscaped());
            label->setProperty("fullText", name);
            chipRow->addWidget(label);
            m_chips.append(label);
            // No layout of the row adopts the chip, so it is parented here, which ties its
            // lifetime to the bubble row.
            chip->setParent(this);
            m_chipBoxes.append(chip);
        }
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
    // A text of exactly 1500 characters gets no toggle, one of 1501 does. refresh() makes the same
    // comparison, so a shortened text has a toggle to open it.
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
    m_bubble->setParent(this);
    // This comes last because refresh() writes to the text and the toggle and then places the
    // bubble, which must all exist by then.
    refresh();
}

// Measures the text now shown, so a shortened text can give a narrower bubble, and counts the
// toggle so that its label fits. In a row 360 wide the limit is 320; a longest line of 100 pixels
// gives 102 plus margins of 26, so 128. Below a row width of 120 the limit stays at 80.
int ChatBubble::bubbleWidth(int width) const
{
    // As wide as the longest line needs, never into the free side.
    const QMargins margins = m_bubble->layout()->contentsMargins();
    const int available = std::max(80, width - freeSide);
    int natural = 0;
    const QFontMetrics metrics(m_text->font());
    for (const QString &line : m_text->text().split(u'\n'))
        natural = std::max(natural, metrics.horizontalAdvance(line) + 2);
    if (m_toggle)
        natural = std::max(natural, m_toggle->sizeHint().width());
    return std::min(available, natural + margins.left() + margins.right());
}

int ChatBubble::heightForWidth(int width) const
{
    int height = 0;
    for (const QWidget *chip : m_chipBoxes)
        height += chip->sizeHint().height() + chipSpacing;
    // Each chip has added chipSpacing after itself; this turns the last gap into columnSpacing.
    // Two chips of height 27 give 31 + 31 + 2 = 64, which is 27 + 4 + 27 + 6.
    if (!m_chipBoxes.isEmpty())
        height += columnSpacing - chipSpacing;
    return height + m_bubble->layout()->heightForWidth(bubbleWidth(width));
}

QSize ChatBubble::sizeHint() const
{
    const int width = 360;
    return {width, heightForWidth(width)};
}

// The minimum does not depend on the text, so a long line cannot stop the row from shrinking. Its
// width is the point at which the available width reaches its floor of 80.
QSize ChatBubble::minimumSizeHint() const { return {freeSide + 80, 0}; }

void ChatBubble::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Stacks the chips from the top and puts the bubble under them. The teacher's items end at the
// right edge: in a row 400 wide, a bubble of 128 starts at x = 272. The others start at 0.
void ChatBubble::place()
{
    const int w = width();
    const int available = std::max(80, w - freeSide);
    int y = 0;
    for (QWidget *chip : m_chipBoxes) {
        const QSize hint = chip->sizeHint();
        const int chipWidth = std::min(hint.width(), available);
        chip->setGeometry(m_teacher ? w - chipWidth : 0, y, chipWidth, hint.height());
        y += hint.height() + chipSpacing;
    }
    if (!m_chipBoxes.isEmpty())
        y += columnSpacing - chipSpacing;
    const int bw = bubbleWidth(w);
    m_bubble->setGeometry(m_teacher ? w - bw : 0, y, bw, m_bubble->layout()->heightForWidth(bw));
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
                                                 L10n::locale().toString(qint64(m_length))));
    }
    // The new text changes the needed height, so the parent layout is told to ask again. The
    // direct call to place() covers the case where the row keeps its size and gets no resize
    // event.
    updateGeometry();
    place();
}

} // namespace lumetra
