#pragma once

#include "model/ScenarioEdits.h"

#include <QDialog>
#include <QSet>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace lumetra {

class ScenarioBinding;

// Chooses the competencies of one activity from the built-in catalogue. Each tick is written
// at once as its own undo step; closing undoes nothing. The list follows the activity, so a
// change made meanwhile elsewhere shows at once.
class CompetencySheet : public QDialog
{
    Q_OBJECT
public:
    CompetencySheet(ScenarioBinding &binding, const ActivityAddress &activity,
                    QWidget *parent = nullptr);

    // The elements of "tools", strings as they are and anything else as "".
    static QSet<QString> selectedIDs(const Activity &activity);

    QLineEdit *searchField() const { return m_search; }
    QCheckBox *selectionOnly() const { return m_selectionOnly; }
    QPushButton *resetButton() const { return m_reset; }
    QListWidget *list() const { return m_list; }
    QLabel *footer() const { return m_footer; }
    QLabel *emptyState() const { return m_empty; }

private:
    Activity activity() const;
    void refresh();
    void fillDomains();

    ScenarioBinding &m_binding;
    ActivityAddress m_activity;
    QComboBox *m_framework = nullptr;
    QComboBox *m_domain = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QCheckBox *m_selectionOnly = nullptr;
    QPushButton *m_reset = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_footer = nullptr;
    QLabel *m_empty = nullptr;
    bool m_filling = false;
};

} // namespace lumetra
