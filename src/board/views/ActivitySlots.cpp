#include "board/views/ActivitySlots.h"

#include "board/BoardMotion.h"
#include "board/views/ActivityPlaceholder.h"
#include "board/views/CardControls.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra {

QWidget *ActivitySlots::Slot::widget() const
{
    return built ? static_cast<QWidget *>(built) : static_cast<QWidget *>(placeholder);
}

ActivitySlots::ActivitySlots(ScenarioBinding &binding, BoardMotion *motion, QWidget *owner,
                             QBoxLayout *layout, int first, Hooks hooks)
    : QObject(owner)
    , m_binding(binding)
    , m_motion(motion)
    , m_owner(owner)
    , m_layout(layout)
    , m_first(first)
    , m_hooks(std::move(hooks))
{
}

ActivityPlaceholder *ActivitySlots::makePlaceholder()
{
    auto *placeholder = new ActivityPlaceholder(m_binding, m_motion, m_expectedHeight, m_owner);
    placeholder->setOutlined(m_outlined);
    connect(placeholder, &ActivityPlaceholder::wanted, this, [this, placeholder] {
        m_wanted.append(placeholder);
        if (!m_scheduled) {
            m_scheduled = true;
            QTimer::singleShot(0, this, &ActivitySlots::buildWanted);
        }
    });
    connect(placeholder, &ActivityPlaceholder::focused, this,
            [this, placeholder](Qt::FocusReason reason) { realise(placeholder, reason); });
    return placeholder;
}

bool ActivitySlots::sync(const QList<Activity> &activities, const MomentAddress &moment,
                         bool hideDetails, double width)
{
    m_moment = moment;
    QHash<QString, Slot> kept;
    QList<QWidget *> placed;
    QList<BoardCard *> built;
    placed.reserve(activities.size());
    QHash<QString, int> seen;
    for (qsizetype i = 0; i < activities.size(); ++i) {
        const Activity &activity = activities.at(i);
        const QString id = activity.id();
        const QString key = id + u'#' + QString::number(seen[id]++);
        Slot slot = m_slots.take(key);
        if (!slot.built && !slot.placeholder) {
            if (m_onDemand)
                slot.placeholder = makePlaceholder();
            else
                slot.built = m_hooks.make(id);
        }
        const CardKey<Activity> cardKey{activity, i, activities.size(), hideDetails, width};
        if (slot.built) {
            m_hooks.setKey(slot.built, cardKey, moment);
            built.append(slot.built);
        } else {
            slot.placeholder->setKey(cardKey, moment);
        }
        kept.insert(key, slot);
        placed.append(slot.widget());
    }
    for (const Slot &gone : std::as_const(m_slots)) {
        gone.widget()->hide();
        gone.widget()->deleteLater();
    }
    m_slots = kept;
    m_built = built;
    if (placed == m_placed)
        return false;
    for (QWidget *widget : std::as_const(placed))
        m_layout->removeWidget(widget);
    for (qsizetype i = 0; i < placed.size(); ++i) {
        m_layout->insertWidget(int(m_first + i), placed.at(i));
        placed.at(i)->show();
    }
    m_placed = placed;
    return true;
}

BoardCard *ActivitySlots::realise(ActivityPlaceholder *placeholder,
                                  std::optional<Qt::FocusReason> focus)
{
    const qsizetype at = m_placed.indexOf(placeholder);
    if (at < 0 || !placeholder->key())
        return nullptr;
    BoardCard *built = m_hooks.make(placeholder->key()->value.id());
    m_hooks.setKey(built, *placeholder->key(), m_moment);
    for (Slot &slot : m_slots) {
        if (slot.placeholder == placeholder) {
            slot.placeholder = nullptr;
            slot.built = built;
            break;
        }
    }
    delete m_layout->replaceWidget(placeholder, built);
    // Shown where it goes: left at the owner's corner until laid out, it was painted there too,
    // and all that lay between was painted again.
    const QRect place = placeholder->geometry();
    built->setGeometry(place.x(), place.y(), place.width(),
                       built->hasHeightForWidth() ? built->heightForWidth(place.width())
                                                  : place.height());
    m_placed[at] = built;
    m_built.clear();
    for (QWidget *widget : std::as_const(m_placed)) {
        if (widget != placeholder && !qobject_cast<ActivityPlaceholder *>(widget))
            m_built.append(static_cast<BoardCard *>(widget));
    }
    built->show();
    // Hidden before the focus leaves it, the placeholder would pass the focus on to the next.
    if (focus) {
        chainBuilt();
        takeFocusPlace(placeholder, built, m_hooks.focusChain(built), focus);
    } else {
        m_unchained.append({placeholder, built});
    }
    const int width = placeholder->width();
    if (width > 0)
        m_expectedHeight =
            built->hasHeightForWidth() ? built->heightForWidth(width) : built->sizeHint().height();
    placeholder->hide();
    if (focus)
        placeholder->deleteLater();
    return built;
}

bool ActivitySlots::chainBuilt()
{
    const auto unchained = std::exchange(m_unchained, {});
    for (const auto &[placeholder, built] : unchained) {
        if (placeholder && built)
            takeFocusPlace(placeholder, built, m_hooks.focusChain(built), std::nullopt);
        if (placeholder)
            placeholder->deleteLater();
    }
    return !unchained.isEmpty();
}

BoardCard *ActivitySlots::build(qsizetype index)
{
    if (index < 0 || index >= m_placed.size())
        return nullptr;
    if (auto *placeholder = qobject_cast<ActivityPlaceholder *>(m_placed.at(index)))
        return realise(placeholder);
    return static_cast<BoardCard *>(m_placed.at(index));
}

void ActivitySlots::buildShown()
{
    for (QWidget *widget : std::as_const(m_placed)) {
        auto *placeholder = qobject_cast<ActivityPlaceholder *>(widget);
        if (placeholder && !placeholder->visibleRegion().isEmpty())
            m_wanted.append(placeholder);
    }
    buildWanted();
}

void ActivitySlots::buildWanted()
{
    m_scheduled = false;
    // A widget built during a drag would miss the zones registered when it began; the
    // placeholder keeps its zone, and paints again once the drag is over.
    if (m_motion && m_motion->drag()) {
        m_wanted.clear();
        return;
    }
    const QList<QPointer<ActivityPlaceholder>> wanted = std::exchange(m_wanted, {});
    // Each widget shown would lay out the owner and, as its size may change, every layout
    // above it up to the window: with the owner's layout held, they are laid out once. Laid
    // out at once, a card was placed in its new size before being painted; but at the owner's
    // old height, fixed in columns, which squeezed every card beside it until the owner
    // followed. The request goes through the event filters, as a posted one would, so that
    // the owner's height follows first.
    QLayout *owner = m_owner->layout();
    const bool held = owner && owner->isEnabled();
    if (held)
        owner->setEnabled(false);
    bool any = false;
    for (const QPointer<ActivityPlaceholder> &placeholder : wanted) {
        if (placeholder && m_placed.contains(placeholder.data()))
            any = realise(placeholder) || any;
    }
    if (held) {
        owner->setEnabled(true);
        if (any) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(m_owner, &request);
        }
    }
    if (any)
        emit builtOnDemand();
}

} // namespace lumetra
