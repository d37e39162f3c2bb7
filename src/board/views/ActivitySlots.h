#pragma once

#include "board/CardKey.h"
#include "model/Activity.h"
#include "model/ScenarioEdits.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QBoxLayout;
class QWidget;

namespace lumetra {

class ActivityPlaceholder;
class BoardCard;
class BoardMotion;
class ScenarioBinding;

// The activities of one moment as the widgets of a layout, in stored order and matched by id.
// On demand an activity's widget (a card, a grid row) is built when its placeholder is painted
// or focused, so the work follows what is on screen rather than the size of the scenario.
class ActivitySlots : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<BoardCard *(const QString &activityId)> make;
        std::function<void(BoardCard *, const CardKey<Activity> &, const MomentAddress &)> setKey;
        // The built widget's controls in Tab order.
        std::function<QList<QWidget *>(BoardCard *)> focusChain;
    };

    // `layout` holds the widgets from `first` on; `owner` parents them.
    ActivitySlots(ScenarioBinding &binding, BoardMotion *motion, QWidget *owner, QBoxLayout *layout,
                  int first, Hooks hooks);

    // Applies to the activities added from now.
    void setOnDemand(bool onDemand) { m_onDemand = onDemand; }
    void setPlaceholderOutline(bool outlined) { m_outlined = outlined; }
    // What a placeholder reserves before any widget was built here.
    void setExpectedHeight(int height) { m_expectedHeight = height; }
    // The height of the last widget built here, or the one set.
    int expectedHeight() const { return m_expectedHeight; }
    // Whether the widgets changed order or number.
    bool sync(const QList<Activity> &activities, const MomentAddress &moment, bool hideDetails,
              double width);

    // Built widgets and placeholders, in stored order.
    QList<QWidget *> placed() const { return m_placed; }
    QList<BoardCard *> built() const { return m_built; }
    qsizetype placeholderCount() const { return m_placed.size() - m_built.size(); }
    // The widget of the activity at `index`, built now if needed; null past the end.
    BoardCard *build(qsizetype index);
    // Builds now the widgets of the placeholders on screen, which would otherwise be painted
    // only to ask for them.
    void buildShown();
    // Placeholders were painted and their widgets are built in the next turn of the event loop.
    bool pending() const { return m_scheduled; }
    // Puts the widgets built since the last call in their place in the Tab order. Done when the
    // keyboard moves the focus, as each move in the focus chain costs a walk along it.
    // Whether any was waiting.
    bool chainBuilt();

signals:
    void builtOnDemand();

private:
    struct Slot
    {
        BoardCard *built = nullptr;
        ActivityPlaceholder *placeholder = nullptr;
        QWidget *widget() const;
    };
    ActivityPlaceholder *makePlaceholder();
    BoardCard *realise(ActivityPlaceholder *placeholder,
                       std::optional<Qt::FocusReason> focus = std::nullopt);
    void buildWanted();

    ScenarioBinding &m_binding;
    BoardMotion *m_motion;
    QWidget *m_owner;
    QBoxLayout *m_layout;
    int m_first;
    Hooks m_hooks;
    bool m_onDemand = false;
    bool m_outlined = true;
    bool m_scheduled = false;
    // The height of the last widget built here.
    int m_expectedHeight = 160;
    MomentAddress m_moment;
    // Keyed by activity id and its occurrence, so repeated ids each keep a widget.
    QHash<QString, Slot> m_slots;
    QList<QWidget *> m_placed;
    QList<BoardCard *> m_built;
    QList<QPointer<ActivityPlaceholder>> m_wanted;
    // Built widgets not yet in the Tab order, with the hidden placeholder that marks their place.
    QList<QPair<QPointer<ActivityPlaceholder>, QPointer<BoardCard>>> m_unchained;
};

} // namespace lumetra
