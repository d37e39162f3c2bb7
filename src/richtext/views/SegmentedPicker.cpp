/*
 * Builds a row of checkable tool buttons whose exclusive button group holds the selection, so no
 * separate index is stored. Segments are numbered in the order they are added, and that number is
 * what current(), setCurrent() and the selected signal use. Colours come from one style sheet on
 * the picker, rebuilt when the palette changes.
 */
#include "richtext/views/SegmentedPicker.h"

#include "style/FA.h"
#include "style/StudioStyle.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace lumetra {

SegmentedPicker::SegmentedPicker(QWidget *parent, bool small)
    : QWidget(parent)
    , m_small(small)
{
    // The style sheet selects the track by this name, and a QWidget subclass paints a style sheet
    // background only with the attribute below.
    setObjectName(u"SegmentedPicker"_s);
    setAttribute(Qt::WA_StyledBackground);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(2, 2, 2, 2);
    m_row->setSpacing(2);
    // idClicked follows user clicks only, so setCurrent() does not emit selected.
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::selected);
    applyLook();
}

void SegmentedPicker::addSegment(const QString &title, const QString &icon)
{
    auto *button = new QToolButton(this);
    button->setText(title);
    button->setAccessibleName(title);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(StudioStyle::font(m_small ? TextStyle::Caption : TextStyle::Callout));
    if (!icon.isEmpty()) {
        button->setIcon(FA::icon(icon));
        button->setIconSize(QSize(14, 14));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    // The id is the count before adding: the first segment gets 0, the second 1. This stays unique
    // as long as no button is removed from the group.
    m_group->addButton(button, int(m_group->buttons().size()));
    m_row->addWidget(button);
}

// Gives -1 while no segment is checked, as after construction.
int SegmentedPicker::current() const { return m_group->checkedId(); }

void SegmentedPicker::setCurrent(int index)
{
    // An index without a segment leaves the selection as it is.
    if (QAbstractButton *b = m_group->button(index))
        b->setChecked(true);
}

void SegmentedPicker::applyLook()
{
    // The sheet below changes this widget's own palette: the appearance is the window's.
    const Appearance a = StudioStyle::appearanceOf(this);
    QColor track = StudioStyle::primary(a);
    track.setAlphaF(0.07f);
    const QColor chosen = a == Appearance::Dark ? QColor(0x63, 0x63, 0x66) : QColor(Qt::white);
    QColor border = StudioStyle::primary(a);
    border.setAlphaF(0.12f);
    // Setting the sheet can itself raise a PaletteChange; the flag keeps changeEvent() from
    // calling back into this method without end.
    m_styling = true;
    // The colours are written as HexArgb because the track and border rely on their alpha, which
    // the default colour name leaves out.
    setStyleSheet(uR"(#SegmentedPicker { background: %1; border-radius: 7px; }
QToolButton { border: none; border-radius: 5px; padding: %4; color: %3; background: transparent; }
QToolButton:checked { background: %2; border: 1px solid %5; })"_s.arg(
        track.name(QColor::HexArgb), chosen.name(QColor::HexArgb),
        StudioStyle::primary(a).name(QColor::HexArgb), m_small ? u"2px 8px"_s : u"3px 10px"_s,
        border.name(QColor::HexArgb)));
    m_styling = false;
}

void SegmentedPicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_styling)
        applyLook();
}

} // namespace lumetra
