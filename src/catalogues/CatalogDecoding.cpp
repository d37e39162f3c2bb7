/*
 * Reads typed values out of parsed JSON and throws a ScenarioError with the value's path at the
 * first mismatch. The required readers go through required(), which refuses absent and null keys,
 * and then check the type; the optional ones turn both cases into nullopt but still throw on a
 * wrong type. Objects, arrays and the result of string() are references into the JSON passed in,
 * so the caller must keep that JSON alive while using them.
 */
#include "catalogues/CatalogDecoding.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace lumetra::CatalogDecoding {

namespace {

// Must not return: required() dereferences its pointer right after the check that leads here.
[[noreturn]] void missing(const QString &path)
{
    throw ScenarioError::invalid(
        L10n::fmt(u"Catalogue illisible : la clé « %@ » est absente."_s, path));
}

[[noreturn]] void wrongType(const QString &path)
{
    throw ScenarioError::invalid(
        L10n::fmt(u"Catalogue illisible : la valeur de « %@ » n’a pas le type attendu."_s, path));
}

const JSONValue &required(const JSONObject &object, const QString &key, const QString &path)
{
    const JSONValue *value = object.find(key);
    // An explicit null counts as an absent key, not as a value of the wrong type.
    if (!value || value->isNull())
        missing(member(path, key));
    return *value;
}

QStringList strings(const JSONArray &array, const QString &path)
{
    QStringList result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Nothing is converted: a number among the texts is an error, reported for example as
        // "[0].verbs[1]".
        const QString *text = array.at(i).string();
        if (!text)
            wrongType(element(path, i));
        result.append(*text);
    }
    return result;
}

} // namespace

QString member(const QString &path, const QString &key)
{
    // The root's path is empty, and its keys get no leading dot: "groups" at the root,
    // "frameworks[0].groups" below it.
    return path.isEmpty() ? key : path + u'.' + key;
}

QString element(const QString &path, qsizetype index)
{
    return path + u'[' + QString::number(index) + u']';
}

QByteArray readFile(const QString &path, const QString &missingMessage)
{
    QFile file(path);
    // Tested before opening so that an absent file gives the caller's message, while a file that
    // exists but cannot be opened gives its path and the system's error text.
    if (!file.exists())
        throw ScenarioError::invalid(missingMessage);
    if (!file.open(QIODevice::ReadOnly))
        throw ScenarioError::invalid(
            L10n::fmt(u"Impossible de lire le catalogue « %@ » : %@"_s, path, file.errorString()));
    return file.readAll();
}

const JSONObject &object(const JSONValue &value, const QString &path)
{
    const JSONObject *object = value.object();
    // The root would leave an empty name in the message, so it is shown as "/".
    if (!object)
        wrongType(path.isEmpty() ? u"/"_s : path);
    return *object;
}

const JSONArray &array(const JSONValue &value, const QString &path)
{
    const JSONArray *array = value.array();
    if (!array)
        wrongType(path.isEmpty() ? u"/"_s : path);
    return *array;
}

const QString &string(const JSONValue &value, const QString &path)
{
    const QString *text = value.string();
    if (!text)
        wrongType(path);
    return *text;
}

QString requiredString(const JSONObject &object, const QString &key, const QString &path)
{
    const QString *text = required(object, key, path).string();
    if (!text)
        wrongType(member(path, key));
    return *text;
}

std::optional<QString> optionalString(const JSONObject &object, const QString &key,
                                      const QString &path)
{
    const JSONValue *value = object.find(key);
    if (!value || value->isNull())
        return std::nullopt;
    const QString *text = value->string();
    if (!text)
        wrongType(member(path, key));
    return *text;
}

const JSONArray &requiredArray(const JSONObject &object, const QString &key, const QString &path)
{
    return array(required(object, key, path), member(path, key));
}

const JSONObject &requiredObject(const JSONObject &object, const QString &key, const QString &path)
{
    // Qualified because the parameter `object` hides the function of the same name.
    return CatalogDecoding::object(required(object, key, path), member(path, key));
}

QStringList requiredStrings(const JSONObject &object, const QString &key, const QString &path)
{
    return strings(requiredArray(object, key, path), member(path, key));
}

std::optional<QStringList> optionalStrings(const JSONObject &object, const QString &key,
                                           const QString &path)
{
    const JSONValue *value = object.find(key);
    if (!value || value->isNull())
        return std::nullopt;
    // An empty array gives an empty list, which stays distinct from the nullopt of an absent key.
    return strings(array(*value, member(path, key)), member(path, key));
}

} // namespace lumetra::CatalogDecoding
