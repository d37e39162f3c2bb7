/*
 * Declares a scrolling form that keeps its editing widgets in lists, each entry tying a widget to
 * the scenario key it stands for. Public accessors take that key and hand out the widget, while
 * private overloads of the same names take a title and further settings as well. The pane shares
 * one binding with whoever created it and holds it by reference.
 */
#pragma once

#include "model/Choice.h"
#include "model/Scenario.h"

#include <QList>
#include <QScrollArea>
#include <QString>

#include <functional>

// Forward declarations are enough for the pointers and references used here, so a file that
// includes this header does not pull in the widget headers.
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;

namespace lumetra {

class BloomOutcomes;
class ExpandableText;
class GrowingTextEdit;
class RefreshWhenShown;
class ScenarioBinding;

// The settings pane: the scenario's "meta" fields, each written back through the binding as
// one change of one key (the school system with its emptied level), and the designed time.
class ParametersView : public QScrollArea
{
    Q_OBJECT
public:
    explicit ParametersView(ScenarioBinding &binding, QWidget *parent = nullptr);
    void refresh();

    bool wideLayout() const { return m_wide; }
    GrowingTextEdit *titleField() const { return m_title; }
    QLineEdit *timeInput(const QString &key) const;
    QComboBox *select(const QString &key) const;
    GrowingTextEdit *contextField(const QString &key) const;
    ExpandableText *expandable(const QString &key) const;
    QString designedTimeText() const;
    BloomOutcomes *outcomes() const { return m_outcomes; }
    QWidget *content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct TimeInput
    {
        QString key;
        double fallback = 0;
        double minimum = 0;
        QLineEdit *field = nullptr;
    };
    struct Select
    {
        QString key;
        // Kept as a function and not as a finished list, so the entries can be computed again when
        // the choices change.
        std::function<QList<Choice>()> choices;
        QComboBox *box = nullptr;
    };

    QWidget *card(const QString &title, QWidget *content);
    QWidget *timeInput(const QString &title, const QString &key, double fallback, double minimum,
                       const QString &unit);
    // The write callback is handed in separately and has no place in Select, which holds just the
    // key, the choices and the box.
    QWidget *select(const QString &title, const QString &key,
                    std::function<QList<Choice>()> choices,
                    std::function<void(const QString &)> write);
    QWidget *contextField(const QString &title, const QString &key, const QString &prompt);
    ExpandableText *expandable(const QString &label, const QString &key, const QVariant &purpose);
    void writeText(const QString &key, const QString &text);
    void layOut();

    // A reference cannot be reseated or null, so the binding must outlive the pane.
    ScenarioBinding &m_binding;
    QWidget *m_content = nullptr;
    QBoxLayout *m_columns = nullptr;
    QWidget *m_details = nullptr;
    GrowingTextEdit *m_title = nullptr;
    QLabel *m_designed = nullptr;
    BloomOutcomes *m_outcomes = nullptr;
    QList<TimeInput> m_times;
    QList<Select> m_selects;
    // A list of pairs has no index by key: finding a field means walking it, and its order is the
    // order of insertion.
    QList<std::pair<QString, GrowingTextEdit *>> m_contextFields;
    QList<std::pair<QString, ExpandableText *>> m_expandables;
    // The time input being typed in keeps its text until the user leaves it.
    QLineEdit *m_typing = nullptr;
    bool m_refreshing = false;
    bool m_wide = false;
    RefreshWhenShown *m_shown = nullptr;
};

} // namespace lumetra
