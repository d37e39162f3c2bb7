/*
 * Shows tags as pill-shaped buttons in a flowing layout, with a "+N" label for those over the
 * limit. The constructor, setTags() and setRemovable() all go through rebuild(), which discards
 * the chips and makes new ones from the members. A tap changes no state here: it is passed to
 * m_onTap, and the owner answers, if it wants to, by calling setTags(). That call can arrive while
 * the tapped chip is still in its click handler.
 */
#include "library/views/ScenarioTagChips.h"

#include "library/OrganizationText.h"
#include "model/L10n.h"
#include "style/FlowLayout.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

class TagChip : public QAbstractButton
{
public:
    TagChip(const QString &tag, bool removable, QWidget *parent)
        : QAbstractButton(parent)
        , m_removable(removable)
    {
        setText(tag);
        setAccessibleName(tag);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(StudioStyle::font(TextStyle::Caption, QFont::Medium));
    }
    // Must agree with paintEvent(): the 16 pixels are the 8 left free on each side of the text,
    // and both count the " ×" only for a removable chip. A tag 40 wide with a mark 10 wide asks
    // for 66.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        const int mark = m_removable ? metrics.horizontalAdvance(u" ×"_s) : 0;
        return {metrics.horizontalAdvance(text()) + mark + 16, metrics.height() + 6};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        // A radius of half the height makes the ends half circles: a chip 20 high has a box of 19
        // and a radius of 9.5.
        path.addRoundedRect(box, box.height() / 2, box.height() / 2);
        QColor fill = StudioStyle::accent(this);
        fill.setAlphaF(isChecked() ? 1.0f : (underMouse() ? 0.2f : 0.12f));
        painter.fillPath(path, fill);
        painter.setPen(isChecked() ? QColor(Qt::white) : StudioStyle::primary(this));
        painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         m_removable ? text() + u" ×"_s : text());
    }

private:
    bool m_removable = false;
};

} // namespace

ScenarioTagChips::ScenarioTagChips(QStringList tags, std::optional<QString> activeTag, int limit,
                                   std::function<void(const QString &)> onTap, QWidget *parent)
    : QWidget(parent)
    , m_tags(std::move(tags))
    , m_activeTag(std::move(activeTag))
    , m_limit(limit)
    , m_onTap(std::move(onTap))
{
    m_flow = new FlowLayout(5, this);
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_more = new QLabel(this);
    m_more->setFont(StudioStyle::font(TextStyle::Caption));
    WindowAppearance::tint(m_more, QPalette::WindowText, &StudioStyle::secondary);
    rebuild();
}

// Leaving activeTag out clears the active tag, since it defaults to none.
void ScenarioTagChips::setTags(const QStringList &tags, const std::optional<QString> &activeTag)
{
    if (tags == m_tags && activeTag == m_activeTag)
        return;
    m_tags = tags;
    m_activeTag = activeTag;
    rebuild();
}

void ScenarioTagChips::setChipToolTip(const QString &toolTip)
{
    m_chipToolTip = toolTip;
    for (QAbstractButton *chip : std::as_const(m_chips))
        chip->setToolTip(toolTip);
}

void ScenarioTagChips::setRemovable(bool removable)
{
    m_removable = removable;
    rebuild();
}

void ScenarioTagChips::rebuild()
{
    // Taken out first and added again after the chips, so "+N" stays at the end of the flow.
    m_flow->removeWidget(m_more);
    for (QAbstractButton *chip : std::as_const(m_chips)) {
        m_flow->removeWidget(chip);
        // Deletion is put off because the chip may be the one whose click led here through
        // m_onTap; deleting it now would destroy it inside its own handler.
        chip->deleteLater();
    }
    m_chips.clear();
    const QString activeKey = m_activeTag ? OrganizationText::tagKey(*m_activeTag) : QString();
    // A negative limit counts as 0. Six tags with a limit of 4 give 4 chips and "+2".
    const qsizetype shown = std::min<qsizetype>(m_tags.size(), std::max(0, m_limit));
    for (qsizetype i = 0; i < shown; ++i) {
        const QString tag = m_tags.at(i);
        auto *chip = new TagChip(tag, m_removable, this);
        chip->setChecked(m_activeTag && OrganizationText::tagKey(tag) == activeKey);
        chip->setToolTip(m_chipToolTip);
        // The tag is captured by value, as m_onTap may replace m_tags during the call.
        connect(chip, &QAbstractButton::clicked, this, [this, chip, tag] {
            // The chip shows the state it is given, not its own toggling.
            chip->setChecked(m_activeTag && OrganizationText::tagKey(tag) ==
                                                OrganizationText::tagKey(*m_activeTag));
            if (m_onTap)
                m_onTap(tag);
        });
        m_flow->addWidget(chip);
        m_chips.append(chip);
    }
    const qsizetype left = m_tags.size() - shown;
    m_more->setText(left > 0 ? u"+"_s + L10n::locale().toString(left) : QString());
    m_more->setVisible(left > 0);
    if (left > 0)
        m_flow->addWidget(m_more);
    updateGeometry();
}

} // namespace lumetra
