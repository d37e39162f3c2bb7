#pragma once

#include "board/CardKey.h"
#include "board/views/ActivityEditing.h"
#include "board/views/BoardCard.h"
#include "model/ScenarioEdits.h"

#include <QPointer>

#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QVBoxLayout;

namespace lumetra {

class ChipButton;
class CompetencyTags;
class ExpandableText;
class LazyTextField;
class ScenarioBinding;
class TypeBadge;

// One activity on the board, edited in place. Every control writes through the binding; the
// content is refreshed from a new key only, and a field being typed in is never reset.
class ActivityCard : public BoardCard, public ActivityEditing
{
    Q_OBJECT
public:
    static constexpr double cornerRadius = 14;

    // Cards are matched to their activity's id, which is why it is given once here.
    ActivityCard(ScenarioBinding &binding, BoardMotion *motion, const QString &activityId,
                 QWidget *parent = nullptr);

    // Rebuilds only when the key differs from the one shown.
    void setKey(const CardKey<Activity> &key, const MomentAddress &moment);

    BoardDrag dragItem() const override;

    LazyTextField *titleField() const { return m_title; }
    QLineEdit *durationField() const { return m_duration; }
    ChipButton *modeChip(const QString &key) const;
    ChipButton *aiasChip() const { return m_aias; }
    QToolButton *typeButton() const { return m_typeButton; }
    QToolButton *actionsButton() const { return m_actionsButton; }
    CompetencyTags *tags() const { return m_tags; }
    ExpandableText *description() const { return m_description; }
    ExpandableText *instructions() const { return m_instructions; }
    ExpandableText *notes() const { return m_notes; }
    // The actions menu: move up and down, move to another moment, duplicate, delete.
    QMenu *actionsMenu() const { return m_actionsMenu; }
    // One item per moment of the scenario, filled as it opens; the card's own is disabled.
    QMenu *moveMenu() const { return m_moveMenu; }
    // What Tab reaches in the card, in reading order.
    QList<QWidget *> focusChain() const;

signals:
    void duplicateRequested();
    void removeRequested();
    void moveRequested(int offset);

protected:
    QList<QPair<DropSlot, QWidget *>> zones() override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setStringField(const QString &key, const QString &value);
    QMenu *choiceMenu(const QString &key, const QString &title);
    void openCompetencies();
    void fillMoveMenu();
    void focusMovedCard();
    void refresh();
    void refreshNames();

    QWidget *m_header = nullptr;
    QToolButton *m_typeButton = nullptr;
    TypeBadge *m_badge = nullptr;
    QLineEdit *m_duration = nullptr;
    QList<QPair<QString, ChipButton *>> m_modes;
    ChipButton *m_aias = nullptr;
    ChipButton *m_competencies = nullptr;
    QToolButton *m_actionsButton = nullptr;
    QMenu *m_actionsMenu = nullptr;
    QMenu *m_moveMenu = nullptr;
    QAction *m_up = nullptr;
    QAction *m_down = nullptr;
    LazyTextField *m_title = nullptr;
    CompetencyTags *m_tags = nullptr;
    ExpandableText *m_description = nullptr;
    ExpandableText *m_instructions = nullptr;
    ExpandableText *m_notes = nullptr;
    QVBoxLayout *m_details = nullptr;
};

} // namespace lumetra
