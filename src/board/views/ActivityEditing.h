#pragma once

#include "board/BoardDrag.h"
#include "board/CardKey.h"
#include "model/Activity.h"
#include "model/ScenarioEdits.h"

#include <QList>
#include <QPair>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace lumetra {

class ScenarioBinding;

// What an activity's card and its grid row share: the activity they show and how their controls
// write to it through the binding, so that both views edit an activity the same way.
class ActivityEditing
{
public:
    const std::optional<CardKey<Activity>> &key() const { return m_key; }
    ActivityAddress ref() const;

protected:
    using Edit = std::function<Scenario(const Scenario &, const ActivityAddress &)>;

    explicit ActivityEditing(ScenarioBinding &binding)
        : m_binding(binding)
    {
    }

    void apply(const Edit &edit);
    // One undo step per typing burst in `field`.
    void type(const QString &field, const Edit &edit);
    // Typing a readable number edits the duration as one typing burst; leaving the field shows
    // the stored duration again, so an unreadable entry does not stay on screen.
    void bindDuration(QLineEdit *field);
    // The width `field` needs to show its text whole: never less than `least`, and never more
    // than the largest duration an activity accepts needs.
    static int durationWidth(const QLineEdit *field, int least);
    BoardDrag activityDrag() const;
    QList<QPair<DropSlot, QWidget *>> activityZones(QWidget *frame) const;

    ScenarioBinding &m_binding;
    std::optional<CardKey<Activity>> m_key;
    MomentAddress m_moment;
};

} // namespace lumetra
