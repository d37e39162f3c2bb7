#pragma once

#include "model/Choice.h"

#include <QList>
#include <QString>

namespace lumetra {

// The choice list of an activity's coded field ("type", "groupMode", ...) in the interface
// language; "type" for any other key.
const QList<Choice> &boardChoices(const QString &key);

} // namespace lumetra
