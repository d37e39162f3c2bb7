#pragma once

#include "model/ProposalDiff.h"
#include "model/Scenario.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace lumetra {

class ProposalChangeList;
class ScenarioSummary;

// The sheet in which the teacher reviews a proposal before it replaces the open scenario. It
// changes nothing itself: "Appliquer" calls `apply`, "Fermer" closes and leaves it pending.
class ProposalReview : public QDialog
{
    Q_OBJECT
public:
    ProposalReview(const Scenario &current, const Scenario &proposed, bool stale,
                   const ProposalDiff &diff, std::function<void()> apply,
                   QWidget *parent = nullptr);

    QLabel *subtitle() const { return m_subtitle; }
    // Null when the proposal changes nothing.
    ProposalChangeList *changeList() const { return m_changeList; }
    QCheckBox *onlyChangesToggle() const { return m_onlyChanges; }
    ScenarioSummary *currentSummary() const { return m_current; }
    ScenarioSummary *proposedSummary() const { return m_proposed; }
    // Null unless stale.
    QLabel *staleNote() const { return m_stale; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *applyButton() const { return m_apply; }

private:
    QLabel *m_subtitle = nullptr;
    ProposalChangeList *m_changeList = nullptr;
    QCheckBox *m_onlyChanges = nullptr;
    ScenarioSummary *m_current = nullptr;
    ScenarioSummary *m_proposed = nullptr;
    QLabel *m_stale = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_apply = nullptr;
};

} // namespace lumetra
