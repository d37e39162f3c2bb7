#pragma once

#include "catalogues/CatalogResult.h"
#include "model/Choice.h"
#include "model/JSONValue.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

namespace lumetra {

// The built-in school systems and, for each, its levels in display order.
class SchoolCatalog
{
public:
    // One system or one level: the code stored in the scenario and its labels by language.
    struct Option
    {
        QString value;
        QMap<QString, QString> labels; // "fr" / "en" to label

        // The label of the interface language, even an empty one; else the French one; else the
        // value.
        QString label() const;
        // The option for a choice menu: its value and label().
        Choice choice() const { return {value, label()}; }
        bool operator==(const Option &) const = default;
    };

    QList<Option> systems;
    QHash<QString, QList<Option>> levels; // by system value; a system may have none

    // The levels of a system; none when the catalogue has no entry for it.
    QList<Option> levelsOf(const QString &systemValue) const;

    static SchoolCatalog fromJSON(const JSONValue &root);
    static SchoolCatalog decode(QByteArrayView bytes);
    static CatalogResult<SchoolCatalog> load(const QString &path);
    // The catalogue of :/schools.json, loaded once per process (also when it fails).
    static const CatalogResult<SchoolCatalog> &shared();

    bool operator==(const SchoolCatalog &) const = default;
};

} // namespace lumetra
