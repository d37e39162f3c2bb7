#pragma once

#include "catalogues/CatalogResult.h"
#include "model/JSONValue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// One cognitive level of Bloom's revised taxonomy with its action verbs; the built-in list, in
// display order, is BloomCategory::shared().
struct BloomCategory
{
    QString id; // French id, stored in an outcome's "category" in French
    std::optional<QString> idEn;
    QString label;
    std::optional<QString> labelEn;
    QStringList verbs;
    std::optional<QStringList> verbsEn;

    // The id to store and the label to show in the interface language.
    QString localizedId() const;
    QString localizedLabel() const;
    // In English the English verbs when present, even an empty list; else the French verbs.
    QStringList localizedVerbs() const;

    static BloomCategory fromJSON(const JSONValue &value, const QString &path);
    static QList<BloomCategory> listFromJSON(const JSONValue &root);
    static QList<BloomCategory> decode(QByteArrayView bytes);
    static CatalogResult<QList<BloomCategory>> load(const QString &path);
    // The list of :/bloom.json, loaded once per process (also when it fails).
    static const CatalogResult<QList<BloomCategory>> &shared();

    // The first category whose id or English id equals a stored "category" value exactly.
    static const BloomCategory *matching(const QList<BloomCategory> &categories,
                                         const QString &stored);

    bool operator==(const BloomCategory &) const = default;
};

} // namespace lumetra
