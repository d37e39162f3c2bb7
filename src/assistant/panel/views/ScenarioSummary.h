#pragma once

#include "model/ProposalDiff.h"
#include "model/Scenario.h"

#include <QList>
#include <QScrollArea>

#include <optional>

class QLabel;
class QToolButton;
class QPlainTextEdit;
class QVBoxLayout;

namespace lumetra {

// The changes of one side of a proposal, in a list and marked on the scenario.
class ProposalChangeList : public QFrame
{
    Q_OBJECT
public:
    // From this many lines on the list scrolls in a fixed height.
    static constexpr qsizetype scrollingLines = 9;
    static constexpr int scrollingHeight = 180;

    explicit ProposalChangeList(const QList<ProposalDiff::Line> &lines, QWidget *parent = nullptr);

    QLabel *countLabel() const { return m_count; }
    bool scrolls() const { return m_scrolls; }
    QStringList lineTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_count = nullptr;
    QList<QLabel *> m_lines;
    bool m_scrolls = false;
};

// One version of the scenario, read-only, with its changed moments and activities marked.
class ScenarioSummary : public QScrollArea
{
    Q_OBJECT
public:
    // What is drawn of one moment: its index and the indices of the activities shown.
    struct VisibleMoment
    {
        qsizetype index = 0;
        QList<qsizetype> activities;
        qsizetype hidden = 0;
        bool operator==(const VisibleMoment &) const = default;
    };

    ScenarioSummary(const QString &title, const Scenario &scenario,
                    const std::optional<ProposalDiff::Side> &changes, bool onlyChanges,
                    QWidget *parent = nullptr);

    void setOnlyChanges(bool onlyChanges);
    bool onlyChanges() const { return m_onlyChanges; }

    // Without changes data nothing is shown when only changes are asked for.
    static QList<VisibleMoment> visibleMoments(const Scenario &scenario,
                                               const std::optional<ProposalDiff::Side> &changes,
                                               bool onlyChanges);
    // The scenario as the JSON disclosure shows it.
    static QString documentJSON(const Scenario &scenario);

    QList<VisibleMoment> shown() const { return m_shown; }
    QLabel *noChangeLabel() const { return m_noChange; }
    QToolButton *jsonToggle() const { return m_jsonToggle; }
    // Null while the disclosure is closed.
    QPlainTextEdit *jsonView() const { return m_json; }
    // The highlight kinds drawn, keyed by moment or activity id.
    QHash<QString, ProposalDiff::Kind> drawnKinds() const { return m_drawnKinds; }

private:
    void rebuild();
    QWidget *momentCard(const Moment &moment, const VisibleMoment &visible);
    QWidget *activityRow(const Activity &activity);
    std::optional<ProposalDiff::Kind> kindOf(const QString &id) const;

    QString m_title;
    Scenario m_scenario;
    std::optional<ProposalDiff::Side> m_changes;
    bool m_onlyChanges = false;
    bool m_showJSON = false;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<VisibleMoment> m_shown;
    QLabel *m_noChange = nullptr;
    QToolButton *m_jsonToggle = nullptr;
    QPlainTextEdit *m_json = nullptr;
    QHash<QString, ProposalDiff::Kind> m_drawnKinds;
};

} // namespace lumetra
