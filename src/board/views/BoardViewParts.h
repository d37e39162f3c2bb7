#pragma once

#include "model/JSONValue.h"
#include "model/ScenarioEdits.h"

#include <QColor>
#include <QList>
#include <QString>

class QMenu;
class QWidget;

namespace lumetra {

class LazyTextField;

// A text field of an activity's fields, empty when it is missing or not a string.
QString stringOf(const JSONObject &fields, const QString &key);

// The colour with its alpha scaled, for hover and selection tints.
QColor withAlpha(QColor color, qreal alpha);

class ScenarioBinding;

// Writes a moment's text field as the teacher types, one undo step per typing burst.
void typeMomentText(ScenarioBinding &binding, const MomentAddress &moment, const QString &key,
                    const QString &text);

// Puts the keyboard of a menu being shown on its checked item, as the mark shows it, so that
// arrows move from the current value.
void startOnChecked(QMenu *menu);

// The same each time `menu` opens, for a menu a button shows itself.
void alwaysStartOnChecked(QMenu *menu);

// Widgets join the end of their window's Tab chain when made: a view that builds or reorders
// controls hands its reading order here. A field being edited keeps its place for its editor.
void chainTabStops(const QList<QWidget *> &stops);

// What Tab reaches inside `root` (itself included), in the order the widgets were made.
QList<QWidget *> tabStopsIn(QWidget *root);

// The field's editor is made when editing starts, at the end of the window's chain: Tab and
// Shift+Tab in it go on from the field's place instead, and it is named as the field.
void joinEditor(LazyTextField *field);

} // namespace lumetra
