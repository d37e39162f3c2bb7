#pragma once

#include "model/Scenario.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace lumetra {

class ScenarioBinding;
class TypeStrip;

// The first view of the board pane: the title, editable unless read-only, and the figures.
class BoardHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal stripHeight = 7;
    static constexpr int stripMaximumWidth = 360;

    explicit BoardHeader(ScenarioBinding &binding, QWidget *parent = nullptr);

    QLineEdit *titleField() const { return m_titleField; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *minutesLabel() const { return m_minutes; }
    QLabel *momentsLabel() const { return m_moments; }
    QLabel *activitiesLabel() const { return m_activities; }

private:
    void refreshTitle();
    void refreshFigures();

    ScenarioBinding &m_binding;
    QLineEdit *m_titleField = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_minutes = nullptr;
    QLabel *m_moments = nullptr;
    QLabel *m_activities = nullptr;
    TypeStrip *m_strip = nullptr;
    // The scenario the figures shown were read from.
    Scenario m_figuresOf;
};

} // namespace lumetra
