#pragma once

#include "board/BoardEdits.h"
#include "model/JSONValue.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace lumetra {

class ScenarioBinding;

// A text field of an activity's fields, empty when it is missing or not a string.
QString stringOf(const JSONObject &fields, const QString &key);

// The colour with its alpha scaled, for hover and selection tints.
QColor withAlpha(QColor color, qreal alpha);

// A duration as the teacher typed it: no trailing zeros, in the interface's locale.
QString minutesText(double minutes);

// Typing a readable number edits the activity's duration as one typing burst; leaving the field
// shows the stored duration again, so an unreadable entry does not stay on screen.
void bindDurationField(QLineEdit *field, ScenarioBinding &binding,
                       std::function<ActivityRef()> activity,
                       std::function<std::optional<double>()> stored);

} // namespace lumetra
