/*
 * Turns a JSON array into the list of Bloom levels and looks stored values up in it. load() reads
 * the file and hands its bytes to decode(), which parses them and lets listFromJSON() build each
 * level through fromJSON(). An exception thrown on that way ends up in the CatalogResult, so one
 * bad entry costs the whole list. shared() keeps a single such result for the process.
 */
#include "catalogues/BloomCategory.h"

#include "catalogues/CatalogDecoding.h"
#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace CD = CatalogDecoding;

QString BloomCategory::localizedId() const { return L10n::pick(id, idEn.value_or(QString())); }

QString BloomCategory::localizedLabel() const
{
    return L10n::pick(label, labelEn.value_or(QString()));
}

QStringList BloomCategory::localizedVerbs() const
{
    if (L10n::language() == u"en"_s && verbsEn)
        return *verbsEn;
    return verbs;
}

BloomCategory BloomCategory::fromJSON(const JSONValue &value, const QString &path)
{
    const JSONObject &o = CD::object(value, path);
    BloomCategory category;
    category.id = CD::requiredString(o, u"id"_s, path);
    category.idEn = CD::optionalString(o, u"idEn"_s, path);
    category.label = CD::requiredString(o, u"label"_s, path);
    category.labelEn = CD::optionalString(o, u"labelEn"_s, path);
    category.verbs = CD::requiredStrings(o, u"verbs"_s, path);
    category.verbsEn = CD::optionalStrings(o, u"verbsEn"_s, path);
    return category;
}

QList<BloomCategory> BloomCategory::listFromJSON(const JSONValue &root)
{
    const JSONArray &array = CD::array(root, QString());
    QList<BloomCategory> categories;
    categories.reserve(array.size());
    // The root has no name, so a level is known by its index alone: a missing label in the third
    // entry is reported as "[2].label".
    for (qsizetype i = 0; i < array.size(); ++i)
        categories.append(fromJSON(array.at(i), CD::element(QString(), i)));
    return categories;
}

QList<BloomCategory> BloomCategory::decode(QByteArrayView bytes)
{
    return listFromJSON(JSONValue::parse(bytes));
}

CatalogResult<QList<BloomCategory>> BloomCategory::load(const QString &path)
{
    try {
        // decode() takes a view, so the bytes need a variable of their own that lives until it
        // returns.
        const QByteArray bytes = CD::readFile(path, L10n::tr(u"Taxonomie de Bloom absente."_s));
        return CatalogResult<QList<BloomCategory>>::success(decode(bytes));
    } catch (...) {
        return CatalogResult<QList<BloomCategory>>::failure(std::current_exception());
    }
}

const CatalogResult<QList<BloomCategory>> &BloomCategory::shared()
{
    static const CatalogResult<QList<BloomCategory>> result = load(u":/bloom.json"_s);
    return result;
}

const BloomCategory *BloomCategory::matching(const QList<BloomCategory> &categories,
                                             const QString &stored)
{
    // The result points into `categories`: it holds only while the caller keeps that list alive
    // and unchanged. Without a match it is null.
    for (const BloomCategory &category : categories) {
        if (canonicallyEqual(category.id, stored) ||
            (category.idEn && canonicallyEqual(*category.idEn, stored)))
            return &category;
    }
    return nullptr;
}

} // namespace lumetra
