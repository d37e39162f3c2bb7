#pragma once

#include "model/JSONValue.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// Strict readers of the web service's JSON. A required key must be present, not null and of its
// type; an optional key reads as absent when missing or null, and fails when of another type.
// Every failure throws SiteSyncError::Kind::invalidResponse.
namespace SiteJSON {

// The largest magnitude a JSON number carries exactly; larger ids are refused, never rounded.
constexpr qint64 maxExactInteger = (qint64(1) << 53) - 1;

[[noreturn]] void unreadable();

// A reply under the 20,000,000-byte cap made of tiny values costs some 34 times its size once
// parsed: past this many values it is refused before parsing. A real listing of 2,000 designs
// holds some 30,000, a design of 2,000 activities some 60,000.
constexpr qsizetype maxValues = 1'000'000;

// The bytes as one JSON object; a text of more than maxValues values throws the ScenarioError
// « La réponse du site contient trop d’éléments pour être lue. ».
JSONObject parseObject(QByteArrayView bytes);
const JSONObject &objectOf(const JSONValue &value);

qint64 integerOf(const JSONValue &value);
QString textOf(const JSONValue &value);
bool flagOf(const JSONValue &value);
QStringList textsOf(const JSONValue &value);

// The member's value; throws when it is missing or null.
const JSONValue &required(const JSONObject &object, const QString &key);
// The member's value, or nullptr when it is missing or null.
const JSONValue *optional(const JSONObject &object, const QString &key);

qint64 integer(const JSONObject &object, const QString &key);
QString text(const JSONObject &object, const QString &key);
bool flag(const JSONObject &object, const QString &key);
std::optional<qint64> optionalInteger(const JSONObject &object, const QString &key);
std::optional<QString> optionalText(const JSONObject &object, const QString &key);
std::optional<bool> optionalFlag(const JSONObject &object, const QString &key);
std::optional<QStringList> optionalTexts(const JSONObject &object, const QString &key);

template <typename T> QList<T> listOf(const JSONValue &value, T (*read)(const JSONValue &))
{
    const JSONArray *array = value.array();
    if (!array)
        unreadable();
    QList<T> items;
    items.reserve(array->size());
    for (const JSONValue &item : *array)
        items.append(read(item));
    return items;
}

// Writers of optional members: nothing is written for an absent value.
template <typename T>
void insertIfPresent(JSONObject &object, const QString &key, const std::optional<T> &value)
{
    if (value)
        object.insert(key, JSONValue(*value));
}
void insertIfPresent(JSONObject &object, const QString &key,
                     const std::optional<QStringList> &values);
JSONValue textsValue(const QStringList &values);

} // namespace SiteJSON

} // namespace lumetra
