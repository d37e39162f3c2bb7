#pragma once

#include "model/JSONValue.h"
#include "model/ScenarioEdits.h"

#include <QColor>
#include <QString>

namespace lumetra {

// A text field of an activity's fields, empty when it is missing or not a string.
QString stringOf(const JSONObject &fields, const QString &key);

// The colour with its alpha scaled, for hover and selection tints.
QColor withAlpha(QColor color, qreal alpha);

class ScenarioBinding;

// Writes a moment's text field as the teacher types, one undo step per typing burst.
void typeMomentText(ScenarioBinding &binding, const MomentAddress &moment, const QString &key,
                    const QString &text);

} // namespace lumetra
