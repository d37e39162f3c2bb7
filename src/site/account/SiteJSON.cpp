/*
 * Reads the site's JSON strictly and writes optional members back. The typed readers come in
 * layers: the "Of" functions check one value's type, required and optional look up a member, and
 * the named readers combine the two. Type mismatches and missing required members end in
 * unreadable(), so callers get a usable value or an exception.
 */
#include "site/account/SiteJSON.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "site/account/SiteSyncError.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra::SiteJSON {

void unreadable() { throw SiteSyncError(SiteSyncError::Kind::invalidResponse); }

JSONObject parseObject(QByteArrayView bytes)
{
    // Counted on the raw bytes, before parsing allocates anything: 1,000,000 values pass,
    // 1,000,001 do not. This error is thrown outside the try block, so it keeps its own message.
    if (jsonValueCount(bytes) > maxValues)
        throw ScenarioError::invalid(
            L10n::tr(u"La réponse du site contient trop d’éléments pour être lue."_s));
    JSONValue value;
    // Parser errors become the same invalidResponse as a wrong type; exceptions that are not a
    // UserError pass through.
    try {
        value = JSONValue::parse(bytes);
    } catch (const UserError &) {
        unreadable();
    }
    return objectOf(value);
}

const JSONObject &objectOf(const JSONValue &value)
{
    const JSONObject *object = value.object();
    if (!object)
        unreadable();
    return *object;
}

qint64 integerOf(const JSONValue &value)
{
    const std::optional<double> number = value.number();
    // Refuses 3.5 (fraction), NaN (unequal to itself) and infinity (above the limit).
    // 9007199254740991 passes; 9007199254740992 does not, because 9007199254740993 would round to
    // that same double. The cast below is therefore exact.
    if (!number || std::trunc(*number) != *number || std::abs(*number) > double(maxExactInteger))
        unreadable();
    return qint64(*number);
}

QString textOf(const JSONValue &value)
{
    const QString *text = value.string();
    if (!text)
        unreadable();
    return *text;
}

bool flagOf(const JSONValue &value)
{
    const std::optional<bool> flag = value.boolean();
    if (!flag)
        unreadable();
    return *flag;
}

QStringList textsOf(const JSONValue &value)
{
    const JSONArray *array = value.array();
    if (!array)
        unreadable();
    // One item that is not a string fails the whole list; none is skipped.
    QStringList texts;
    texts.reserve(array->size());
    for (const JSONValue &item : *array)
        texts.append(textOf(item));
    return texts;
}

const JSONValue &required(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    if (!value || value->isNull())
        unreadable();
    return *value;
}

const JSONValue *optional(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value && !value->isNull() ? value : nullptr;
}

qint64 integer(const JSONObject &object, const QString &key)
{
    return integerOf(required(object, key));
}

QString text(const JSONObject &object, const QString &key) { return textOf(required(object, key)); }

bool flag(const JSONObject &object, const QString &key) { return flagOf(required(object, key)); }

// Absence and a wrong type stay distinct: a null member gives nullopt, while "5" as text throws.
// The other optional readers follow the same pattern, so a present false or an empty array still
// gives an engaged optional.
std::optional<qint64> optionalInteger(const JSONObject &object, const QString &key)
{
    const JSONValue *value = optional(object, key);
    return value ? std::optional(integerOf(*value)) : std::nullopt;
}

std::optional<QString> optionalText(const JSONObject &object, const QString &key)
{
    const JSONValue *value = optional(object, key);
    return value ? std::optional(textOf(*value)) : std::nullopt;
}

std::optional<bool> optionalFlag(const JSONObject &object, const QString &key)
{
    const JSONValue *value = optional(object, key);
    return value ? std::optional(flagOf(*value)) : std::nullopt;
}

std::optional<QStringList> optionalTexts(const JSONObject &object, const QString &key)
{
    const JSONValue *value = optional(object, key);
    return value ? std::optional(textsOf(*value)) : std::nullopt;
}

JSONValue textsValue(const QStringList &values)
{
    JSONArray array;
    array.reserve(values.size());
    for (const QString &value : values)
        array.append(value);
    return array;
}

// An empty list is written as [], and only nullopt leaves the key out. This overload takes string
// lists away from the header's template, so they go through textsValue.
void insertIfPresent(JSONObject &object, const QString &key,
                     const std::optional<QStringList> &values)
{
    if (values)
        object.insert(key, textsValue(*values));
}

} // namespace lumetra::SiteJSON
