#pragma once

#include "model/Scenario.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace lumetra {

// What the HTML and Word exports show, reduced from one scoped scenario to finished texts in the
// interface language of the moment. Durations stay minutes so that writers can draw proportions.
class ExportContent
{
public:
    struct Fact
    {
        QString label;
        QString value;
        bool operator==(const Fact &) const = default;
    };

    struct Section
    {
        QString title;
        QString markdown;
        bool operator==(const Section &) const = default;
    };

    struct Step
    {
        QString number; // "3.2": moment and activity positions from 1
        QString title;
        QString type;
        QString typeLabel;
        double minutes = 0;
        QList<Fact> facts;
        QStringList competencies;
        QString description;
        QString instructions;
        QString notes;
        bool operator==(const Step &) const = default;
    };

    struct Part
    {
        int number = 0;
        QString title;
        double minutes = 0;
        QString objectives;
        QString intentions;
        QString notes;
        QList<Step> steps;
        bool operator==(const Part &) const = default;
    };

    struct Share
    {
        QString type;
        QString label;
        double minutes = 0;
        bool operator==(const Share &) const = default;
    };

    ExportContent(const Scenario &scenario, bool students);

    QString title;
    bool students = false;
    QList<Fact> facts;
    QList<Section> sections;
    QStringList outcomes;
    QList<Part> parts;
    QList<Share> shares;

    // Total duration, number of sessions, number of activities.
    QStringList summary() const;
    QString partSummary(const Part &part) const;

    // Whole values as integers, else at most two decimals; "," in French whatever the locale.
    static QString number(double value);
    // "45 min", "1 h", "1 h 05"; rounded to the displayed precision before hours are split.
    static QString clock(double minutes);
    // "Exporté depuis Lumetra le 5 mars 2025", the day in the user's time zone.
    static QString exportedOn(const QDateTime &date);
    // AIAS selection to its label, built on each call so it follows the language.
    static QHash<QString, QString> aias();
};

} // namespace lumetra
