/*
 * Holds an activity's place in a layout at a given height and signals when the real widget is
 * needed. Painting asks for it soon, while keyboard focus asks for it with the focus reason, so
 * that the focus can be passed on.
 */
#include "board/views/ActivityPlaceholder.h"

#include "board/views/ActivityCard.h"
#include "board/views/CardControls.h"
#include "style/StudioStyle.h"

#include <QFocusEvent>

using namespace Qt::StringLiterals;

namespace lumetra {

ActivityPlaceholder::ActivityPlaceholder(ScenarioBinding &binding, BoardMotion *motion, int height,
                                         QWidget *parent)
    : BoardCard(motion, parent)
    , ActivityEditing(binding)
    , m_height(height)
{
    setObjectName(u"activityPlaceholder"_s);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ActivityPlaceholder::setKey(const CardKey<Activity> &key, const MomentAddress &moment)
{
    // Stored before the early return, because the moment can change while the key stays equal.
    m_moment = moment;
    if (m_key && *m_key == key)
        return;
    m_key = key;
    setAccessibleName(stringOf(key.value.fields, u"title"_s));
    update();
}

void ActivityPlaceholder::setExpectedHeight(int height)
{
    if (height == m_height)
        return;
    m_height = height;
    // The layout caches size hints, so the new height counts only once it is told.
    updateGeometry();
}

BoardDrag ActivityPlaceholder::dragItem() const { return activityDrag(); }

QSize ActivityPlaceholder::sizeHint() const { return {0, m_height}; }

QList<QPair<DropSlot, QWidget *>> ActivityPlaceholder::zones() { return activityZones(this); }

void ActivityPlaceholder::paintEvent(QPaintEvent *)
{
    // Emitted even when nothing is drawn, and again at each paint, so the receiver must accept
    // repeats and must not replace this widget while it is painting.
    emit wanted();
    if (!m_outlined)
        return;
    const QString typeValue = m_key ? stringOf(m_key->value.fields, u"type"_s) : QString();
    paintPlaceholder(this, StudioStyle::color(typeValue), ActivityCard::cornerRadius);
}

void ActivityPlaceholder::focusInEvent(QFocusEvent *event)
{
    BoardCard::focusInEvent(event);
    emit focused(event->reason());
}

} // namespace lumetra
