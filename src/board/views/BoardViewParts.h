#pragma once

#include "model/JSONValue.h"
#include "model/ScenarioEdits.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace lumetra {

// A text field of an activity's fields, empty when it is missing or not a string.
QString stringOf(const JSONObject &fields, const QString &key);

// The colour with its alpha scaled, for hover and selection tints.
QColor withAlpha(QColor color, qreal alpha);

// A duration as the teacher typed it: no trailing zeros, in the interface's locale.
QString minutesText(double minutes);

class ScenarioBinding;

// The controls of a widget just built, which follow it in the window's focus chain.
QList<QWidget *> controlsAfter(QWidget *built);
// Moves `controls` (in Tab order) to where `placeholder` stands in the focus chain, since a widget
// built late would come last; with `focus` set, gives it to the first of them that can take it,
// the last one when going backwards.
void takeFocusPlace(QWidget *placeholder, QWidget *built, QList<QWidget *> controls,
                    std::optional<Qt::FocusReason> focus);
// The outline of a card not built yet, on the card's surface colour.
void paintPlaceholder(QWidget *widget, QColor border, qreal radius);

// Writes a moment's text field as the teacher types, one undo step per typing burst.
void typeMomentText(ScenarioBinding &binding, const MomentAddress &moment, const QString &key,
                    const QString &text);

} // namespace lumetra
