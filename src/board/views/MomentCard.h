#pragma once

#include "board/CardKey.h"
#include "board/views/BoardCard.h"
#include "model/ScenarioEdits.h"

#include <QAbstractButton>
#include <QHash>

#include <optional>

class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace lumetra {

class ActivityCard;
class ActivitySlots;
class CardRepaints;
class ExpandableText;
class LazyTextField;
class ScenarioBinding;
class TypeStrip;

// One moment on the board with its activity cards. Activity cards are kept per activity and
// refreshed from their own keys, so an edit rebuilds only the card it touched.
class MomentCard : public BoardCard
{
    Q_OBJECT
public:
    MomentCard(ScenarioBinding &binding, BoardMotion *motion, const QString &momentId,
               QWidget *parent = nullptr);

    void setKey(const CardKey<Moment> &key);
    const std::optional<CardKey<Moment>> &key() const { return m_key; }
    MomentAddress ref() const;
    BoardDrag dragItem() const override;

    LazyTextField *titleField() const { return m_title; }
    ExpandableText *objectives() const { return m_objectives; }
    ExpandableText *intentions() const { return m_intentions; }
    ExpandableText *notes() const { return m_notes; }
    QPushButton *addActivityButton() const { return m_addActivity; }
    QPushButton *notesButton() const { return m_notesButton; }
    QToolButton *actionsButton() const { return m_actionsButton; }
    QMenu *actionsMenu() const { return m_actionsMenu; }
    QLabel *total() const { return m_total; }
    // What Tab reaches in the card and its activities, placeholders included, in reading order.
    QList<QWidget *> focusChain() const;
    // The cards built, in stored order; on demand the others are placeholders.
    QList<ActivityCard *> activityCards() const;
    qsizetype placeholderCount() const;
    // The card of the activity at `index`, built now if it was a placeholder; null past the end.
    ActivityCard *buildActivity(qsizetype index);
    // Builds the activity cards whose placeholders are on screen.
    void buildShownActivities();
    // The activity deletion waiting for confirmation, if any.
    QMessageBox *deleteDialog() const { return m_deleteDialog; }
    const std::optional<QString> &deleteActivity() const { return m_deleteActivity; }

    // The moment zone follows the layout: left to right in columns, top to bottom in a list.
    void setHorizontal(bool horizontal);
    // On a large board an activity card is built when it is first painted or focused; until then
    // a placeholder of the expected height stands in. Applies to the activities added from now.
    void setOnDemand(bool onDemand);
    // What an activity placeholder reserves until one of this card's activities is built.
    void setExpectedActivityHeight(int height);
    // The height of the activity card built last, or the one set.
    int expectedActivityHeight() const;
    // Placeholders were painted and their cards are about to be built.
    bool activitiesPending() const;
    // Puts the activity cards built since the last call in their place in the Tab order; whether
    // there were any.
    bool chainBuilt();
    void registerAllFrames(QWidget *space);
    void clearAllFrames();

signals:
    void removeRequested();
    void duplicateRequested();
    void moveRequested(int offset);

protected:
    QList<QPair<DropSlot, QWidget *>> zones() override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void apply(const std::function<Scenario(const Scenario &, const MomentAddress &)> &edit);
    void askDeleteActivity(const ActivityAddress &activity);
    void refresh();
    void refreshNames();
    void syncActivities();
    void restack();
    void recolourNotesButton();
    ActivityCard *makeCard(const QString &activityId);

    ScenarioBinding &m_binding;
    QString m_momentId;
    std::optional<CardKey<Moment>> m_key;
    bool m_notesShown = false;
    bool m_horizontal = false;
    CardRepaints *m_repaints = nullptr;
    std::optional<QString> m_deleteActivity;
    QMessageBox *m_deleteDialog = nullptr;

    TypeStrip *m_strip = nullptr;
    LazyTextField *m_title = nullptr;
    QToolButton *m_actionsButton = nullptr;
    QMenu *m_actionsMenu = nullptr;
    QAction *m_up = nullptr;
    QAction *m_down = nullptr;
    ExpandableText *m_objectives = nullptr;
    ExpandableText *m_intentions = nullptr;
    QLabel *m_total = nullptr;
    QVBoxLayout *m_column = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_addActivity = nullptr;
    QPushButton *m_notesButton = nullptr;
    ExpandableText *m_notes = nullptr;
    ActivitySlots *m_slots = nullptr;
};

// The dashed tile that adds a moment.
class AddMomentCard : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AddMomentCard(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {220, 150}; }
    QSize minimumSizeHint() const override { return {120, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovering = false;
};

} // namespace lumetra
