#pragma once

#include "model/Choice.h"
#include "panels/LearningSlice.h"

#include <QLabel>
#include <QList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace lumetra {

// A label in a text style and, optionally, a palette role's colour.
QLabel *styledLabel(const QString &text, int style, QWidget *parent, bool secondary = false);

// The platform's empty-content look: an icon, a title and a description, centred.
QWidget *emptyContent(const QString &title, const QString &icon, const QString &description,
                      QWidget *parent = nullptr);

// A padded card of the design system holding a vertical stack.
class PanelCard : public QWidget
{
    Q_OBJECT
public:
    PanelCard(int spacing, bool shadow, QWidget *parent = nullptr);
    QVBoxLayout *stack() const { return m_stack; }

private:
    QVBoxLayout *m_stack = nullptr;
};

// The donut of one chart card, drawn with gaps and rounded sector corners.
class DonutChart : public QWidget
{
    Q_OBJECT
public:
    static constexpr int chartHeight = 160;
    static constexpr double innerRatio = 0.62;
    static constexpr double cornerRadius = 4;

    explicit DonutChart(QWidget *parent = nullptr);
    void setSlices(const QList<LearningSlice> &slices);
    const QList<LearningSlice> &slices() const { return m_slices; }
    QSize sizeHint() const override { return {chartHeight, chartHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<LearningSlice> m_slices;
};

// The proportional bar with its segments' help texts.
class SegmentBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 24;
    static constexpr double cornerRadius = 4;

    explicit SegmentBar(QWidget *parent = nullptr);
    void setSlices(const QList<LearningSlice> &slices);
    const QList<LearningSlice> &slices() const { return m_slices; }
    QSize sizeHint() const override { return {200, barHeight}; }
    // Index of the segment under x, or -1.
    int segmentAt(double x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QList<LearningSlice> m_slices;
};

// A filled 8 × 8 circle.
class LegendDot : public QWidget
{
    Q_OBJECT
public:
    explicit LegendDot(const QColor &color, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {8, 8}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace lumetra
