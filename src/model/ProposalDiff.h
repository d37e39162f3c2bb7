#pragma once

#include "model/Scenario.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace lumetra {

// The readable changes between the current scenario and an assistant's proposal, with the
// records to mark on each side. Texts come out in the interface language current at build time.
class ProposalDiff
{
public:
    enum class Kind { added, removed, modified };

    struct Line
    {
        int id = 0; // position in lines
        Kind kind = Kind::modified;
        QString text;
        bool operator==(const Line &) const = default;
    };

    struct Side
    {
        // Changed moments and activities by "id" ("" for a record without one).
        QHash<QString, Kind> kinds;
        // Moments whose activities changed.
        QSet<QString> touchedMoments;
        bool operator==(const Side &) const = default;
    };

    ProposalDiff(const Scenario &current, const Scenario &proposed);

    Side current;
    Side proposed;
    QList<Line> lines;

    // The first non-empty line, cut after limit characters with "…".
    static QString shortened(const QString &text, qsizetype limit);
    // Shortened to 60 characters, in « » (French) or “ ” (English).
    static QString quoted(const QString &text);

private:
    void add(Kind kind, QString text);
    void compare(const Moment &current, const Moment &proposed, qsizetype index);
};

} // namespace lumetra
