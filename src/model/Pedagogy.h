#pragma once

#include "model/Choice.h"

#include <QList>
#include <QString>

namespace lumetra::Pedagogy {

// The six coded activity fields, each list named after its activity key.
struct Lists
{
    // Labels are translated into the given language ("fr" or "en") whatever the interface language.
    explicit Lists(const QString &language);

    QList<Choice> type;
    QList<Choice> groupMode;
    QList<Choice> teachingMode;
    QList<Choice> syncMode;
    QList<Choice> locationMode;
    QList<Choice> evaluationMode;

    bool operator==(const Lists &other) const = default;
};

// Built once per process, on first use, from any thread.
const Lists &french();
const Lists &english();
// The lists of the interface language, chosen at each call.
const Lists &current();

// The label of the code in the list, or the code itself when the list does not hold it.
QString label(const QString &code, const QList<Choice> &list);

} // namespace lumetra::Pedagogy
