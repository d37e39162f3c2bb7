/*
 * Builds the list of school systems and the levels of each from JSON text. Data flows one way:
 * load reads the file, decode parses its bytes and fromJSON fills the catalogue through the two
 * option helpers, which carry the path of the value being read down to each label. Anything thrown
 * on the way passes through fromJSON and decode to their caller, while load turns it into a failed
 * result.
 */
#include "catalogues/SchoolCatalog.h"

#include "catalogues/CatalogDecoding.h"
#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

namespace CD = CatalogDecoding;

SchoolCatalog::Option decodeOption(const JSONValue &value, const QString &path)
{
    const JSONObject &o = CD::object(value, path);
    SchoolCatalog::Option option;
    option.value = CD::requiredString(o, u"value"_s, path);
    const QString labelsPath = CD::member(path, u"labels"_s);
    for (const auto &[language, label] : CD::requiredObject(o, u"labels"_s, path))
        option.labels.insert(language, CD::string(label, CD::member(labelsPath, language)));
    return option;
}

QList<SchoolCatalog::Option> decodeOptions(const JSONArray &array, const QString &path)
{
    QList<SchoolCatalog::Option> options;
    options.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        options.append(decodeOption(array.at(i), CD::element(path, i)));
    return options;
}

} // namespace

QString SchoolCatalog::Option::label() const
{
    // Looking for the entry rather than testing its text keeps an empty label apart from a missing
    // one. With only "fr" present and English as the language, the French label is returned.
    const auto current = labels.constFind(L10n::language());
    if (current != labels.cend())
        return *current;
    const auto french = labels.constFind(u"fr"_s);
    if (french != labels.cend())
        return *french;
    return value;
}

QList<SchoolCatalog::Option> SchoolCatalog::levelsOf(const QString &systemValue) const
{
    // An absent key yields an empty list, so a caller can't tell it from a system listed with no
    // levels.
    return levels.value(canonicalKey(systemValue));
}

SchoolCatalog SchoolCatalog::fromJSON(const JSONValue &root)
{
    const JSONObject &o = CD::object(root, QString());
    SchoolCatalog catalog;
    catalog.systems = decodeOptions(CD::requiredArray(o, u"systems"_s, QString()), u"systems"_s);
    // The keys here are not checked against the systems above, so levels of an unlisted system are
    // kept too.
    for (const auto &[system, list] : CD::requiredObject(o, u"levels"_s, QString())) {
        const QString path = CD::member(u"levels"_s, system);
        catalog.levels.insert(system, decodeOptions(CD::array(list, path), path));
    }
    return catalog;
}

SchoolCatalog SchoolCatalog::decode(QByteArrayView bytes)
{
    return fromJSON(JSONValue::parse(bytes));
}

CatalogResult<SchoolCatalog> SchoolCatalog::load(const QString &path)
{
    try {
        const QByteArray bytes = CD::readFile(
            path, L10n::tr(u"Le catalogue des niveaux scolaires est absent de l’application."_s));
        return CatalogResult<SchoolCatalog>::success(decode(bytes));
    } catch (...) {
        // The exception has to be captured inside the handler, where it is still the current one.
        return CatalogResult<SchoolCatalog>::failure(std::current_exception());
    }
}

const CatalogResult<SchoolCatalog> &SchoolCatalog::shared()
{
    // The first call runs load and later calls reuse its result. Since load returns failures
    // instead of throwing, the initialization completes even then and is not tried again.
    static const CatalogResult<SchoolCatalog> result = load(u":/schools.json"_s);
    return result;
}

} // namespace lumetra
