#pragma once

#include "model/Scenario.h"
#include "panels/TimelineLane.h"

#include <QDialog>
#include <QList>
#include <QWidget>

#include <functional>

class QComboBox;
class QVBoxLayout;

namespace lumetra {

class RefreshWhenShown;
class ScenarioBinding;

// One lane's track of one moment: the matching activities as coloured blocks, the others as
// empty space of the same width. A click on a block selects the moment.
class TimelineTrack : public QWidget
{
    Q_OBJECT
public:
    static constexpr int trackHeight = 28;
    static constexpr double blockRadius = 7;

    TimelineTrack(const TimelineLane &lane, const Moment &moment,
                  std::function<void(const QString &)> selectMoment, QWidget *parent = nullptr);
    // The activity whose block lies under x, or -1 (also over the empty space of another lane).
    int blockAt(double x) const;
    QSize sizeHint() const override { return {300, trackHeight}; }

    // What assistive tools read: the drawn blocks, each with its place, its words and its click.
    QList<int> drawnBlocks() const;
    QRectF blockRect(int index) const;
    QString blockName(int index) const;
    void selectMoment() const { m_selectMoment(m_momentId); }
    QString laneLabel() const { return m_lane.label; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool drawn(qsizetype index) const;

    TimelineLane m_lane;
    QString m_momentId;
    QList<Activity> m_activities;
    QStringList m_texts;
    std::function<void(const QString &)> m_selectMoment;
};

// The chronology pane: one card per moment with one track per lane.
class ChronologyView : public QWidget
{
    Q_OBJECT
public:
    ChronologyView(ScenarioBinding &binding, std::function<void(const QString &)> selectMoment,
                   QWidget *parent = nullptr);
    void refresh();
    // Opens the lane sheet (the header button's action).
    void configure();

private:
    ScenarioBinding &m_binding;
    std::function<void(const QString &)> m_selectMoment;
    QWidget *m_empty = nullptr;
    QVBoxLayout *m_cards = nullptr;
    RefreshWhenShown *m_shown = nullptr;
};

// The sheet that picks the lanes: a dimension, then one switch per choice.
class TimelineConfigurationSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int side = 460;

    TimelineConfigurationSheet(ScenarioBinding &binding, QWidget *parent = nullptr);
    QComboBox *dimension() const { return m_dimension; }
    void setCategory(const QString &category);

private:
    void rebuildSwitches();

    ScenarioBinding &m_binding;
    QList<TimelineConfiguration::Group> m_groups;
    QString m_category = QStringLiteral("locationMode");
    QComboBox *m_dimension = nullptr;
    QVBoxLayout *m_switches = nullptr;
};

} // namespace lumetra
