/*
 * Gives a moment without a built card a height in the layout, and signals the board when the card
 * is needed. A height measured from a released card wins over the estimate made from the key,
 * until setKey or setHorizontal drops it. Painting and focus only emit signals; the board does the
 * swap.
 */
#include "board/views/MomentPlaceholder.h"

#include "board/views/CardControls.h"
#include "style/StudioStyle.h"

#include <QFocusEvent>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// A moment card's fields and buttons with the details shown or hidden, and one activity card
// with the space between cards: the heights a new board's cards come close to.
constexpr int fieldsHeight = 330;
constexpr int compactFieldsHeight = 200;
constexpr int activityHeight = 172;

} // namespace

MomentPlaceholder::MomentPlaceholder(BoardMotion *motion, QWidget *parent)
    : BoardCard(motion, parent)
{
    setObjectName(u"momentPlaceholder"_s);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MomentPlaceholder::setKey(const CardKey<Moment> &key)
{
    if (m_key && *m_key == key)
        return;
    // The estimate depends on these two inputs only, so an edit to the title keeps the measured
    // height.
    const bool resized = !m_key || m_key->hideDetails != key.hideDetails ||
                         m_key->value.activities().size() != key.value.activities().size();
    m_key = key;
    setAccessibleName(stringOf(key.value.fields, u"title"_s));
    if (resized) {
        m_measured = 0;
        updateGeometry();
    }
}

void MomentPlaceholder::setHorizontal(bool horizontal)
{
    if (horizontal == m_horizontal)
        return;
    m_horizontal = horizontal;
    if (m_measured > 0) {
        m_measured = 0;
        updateGeometry();
    }
}

void MomentPlaceholder::setMeasuredHeight(int height)
{
    m_measured = height;
    updateGeometry();
}

BoardDrag MomentPlaceholder::dragItem() const
{
    return {m_key ? m_key->value.id() : QString(), std::nullopt};
}

QSize MomentPlaceholder::sizeHint() const
{
    if (m_measured > 0)
        return {0, m_measured};
    if (!m_key)
        return {0, fieldsHeight};
    const int fields = m_key->hideDetails ? compactFieldsHeight : fieldsHeight;
    // Three activities with details hidden give 200 + 3 * 172 = 716, and 846 with them shown.
    return {0, fields + int(m_key->value.activities().size()) * activityHeight};
}

QList<QPair<DropSlot, QWidget *>> MomentPlaceholder::zones()
{
    const QString id = m_key ? m_key->value.id() : QString();
    return {{DropSlot{id, BoardDropTarget::forMoment(), m_horizontal}, this},
            {DropSlot{id, BoardDropTarget::end(), false}, this}};
}

void MomentPlaceholder::paintEvent(QPaintEvent *)
{
    // The board only queues this request and builds from a zero timer, so the widget is not
    // replaced while it paints.
    emit wanted();
    paintPlaceholder(this, StudioStyle::line(this), 20);
}

void MomentPlaceholder::focusInEvent(QFocusEvent *event)
{
    // The base class goes first, as the board's slot builds the card and hides this widget before
    // the emit returns.
    BoardCard::focusInEvent(event);
    emit focused(event->reason());
}

} // namespace lumetra
