#pragma once

#include "model/JSONValue.h"
#include "model/ScenarioEdits.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QMenu;
class QToolButton;
class QWidget;

namespace lumetra {

class LazyTextField;

// A text field of an activity's fields, empty when it is missing or not a string.
QString stringOf(const JSONObject &fields, const QString &key);

// The colour with its alpha scaled, for hover and selection tints.
QColor withAlpha(QColor color, qreal alpha);

class ScenarioBinding;

// Moves `controls` (in Tab order) to where `placeholder` stands in the focus chain, since a widget
// built late would come last (left where they are without a placeholder); with `focus` set, gives
// it to the first of them that can take it, the last one when going backwards.
void takeFocusPlace(QWidget *placeholder, QWidget *built, QList<QWidget *> controls,
                    std::optional<Qt::FocusReason> focus);
// The outline of a card not built yet, on the card's surface colour.
void paintPlaceholder(QWidget *widget, QColor border, qreal radius);

// Writes a moment's text field as the teacher types, one undo step per typing burst.
void typeMomentText(ScenarioBinding &binding, const MomentAddress &moment, const QString &key,
                    const QString &text);

// Puts the keyboard of a menu being shown on its checked item, as the mark shows it, so that
// arrows move from the current value.
void startOnChecked(QMenu *menu);

// The same each time `menu` opens, for a menu a button shows itself.
void alwaysStartOnChecked(QMenu *menu);

// Return and Enter on `button` open its menu, as Space does.
void openOnReturn(QToolButton *button);

// Widgets join the end of their window's Tab chain when made: a view that builds or reorders
// controls hands its reading order here. A field being edited keeps its place for its editor.
void chainTabStops(const QList<QWidget *> &stops);

// What Tab reaches inside `root` (itself included), in the order the widgets were made.
QList<QWidget *> tabStopsIn(QWidget *root);

// The field's editor is made when editing starts, at the end of the window's chain: Tab and
// Shift+Tab in it go on from the field's place instead, and it is named as the field.
void joinEditor(LazyTextField *field);

} // namespace lumetra
