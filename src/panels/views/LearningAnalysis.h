#pragma once

#include "model/Choice.h"
#include "model/Scenario.h"
#include "panels/LearningSlice.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace lumetra {

class DonutChart;
class FlowLayout;
class PanelCard;
class RefreshWhenShown;
class ScenarioBinding;
class SegmentBar;

// One donut card: its title, the chart and a legend of percentages.
class ChartCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumCardHeight = 330;

    ChartCard(const QString &title, QWidget *parent = nullptr);
    void setSlices(const QList<LearningSlice> &slices);
    QString title() const { return m_title; }
    DonutChart *chart() const { return m_chart; }
    QStringList legendTexts() const;

private:
    QString m_title;
    DonutChart *m_chart = nullptr;
    QVBoxLayout *m_legend = nullptr;
};

// The proportional bar card with its one-row legend.
class DistributionBar : public QWidget
{
    Q_OBJECT
public:
    DistributionBar(const QString &title, QWidget *parent = nullptr);
    void setSlices(const QList<LearningSlice> &slices);
    SegmentBar *bar() const { return m_bar; }
    QStringList legendTexts() const;

private:
    SegmentBar *m_bar = nullptr;
    FlowLayout *m_legend = nullptr;
    QWidget *m_legendBox = nullptr;
};

// The analysis pane: the total, the teaching-mode warning, five donuts and two bars, all
// recomputed from the scenario whenever it changes. It only reads.
class LearningAnalysis : public QWidget
{
    Q_OBJECT
public:
    explicit LearningAnalysis(ScenarioBinding &binding, QWidget *parent = nullptr);
    // The figures of a scenario, for the binding's changes and for tests.
    void display(const Scenario &scenario);

    QString totalText() const;
    bool warningShown() const;
    bool emptyShown() const;
    const QList<ChartCard *> &charts() const { return m_charts; }
    DistributionBar *aiasBar() const { return m_aiasBar; }
    int chartColumns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutCharts();

    QLabel *m_total = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_warning = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<ChartCard *> m_charts;
    DistributionBar *m_groupBar = nullptr;
    DistributionBar *m_aiasBar = nullptr;
    int m_columns = 0;
    RefreshWhenShown *m_shown = nullptr;
};

} // namespace lumetra
