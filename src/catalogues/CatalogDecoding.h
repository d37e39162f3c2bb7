#pragma once

#include "model/JSONValue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumetra {

// Strict reading of the built-in catalogue files: a required key that is missing or null, or a
// value of the wrong type, is an error naming the key's path; there is no partial catalogue.
namespace CatalogDecoding {

// The whole file; `missingMessage` (already translated) when it does not exist.
QByteArray readFile(const QString &path, const QString &missingMessage);

const JSONObject &object(const JSONValue &value, const QString &path);
const JSONArray &array(const JSONValue &value, const QString &path);
const QString &string(const JSONValue &value, const QString &path);

QString requiredString(const JSONObject &object, const QString &key, const QString &path);
// Absent and null both mean "no value".
std::optional<QString> optionalString(const JSONObject &object, const QString &key,
                                      const QString &path);
const JSONArray &requiredArray(const JSONObject &object, const QString &key, const QString &path);
const JSONObject &requiredObject(const JSONObject &object, const QString &key, const QString &path);
QStringList requiredStrings(const JSONObject &object, const QString &key, const QString &path);
std::optional<QStringList> optionalStrings(const JSONObject &object, const QString &key,
                                           const QString &path);

// "path.key" and "path[index]", the notation used in error messages.
QString member(const QString &path, const QString &key);
QString element(const QString &path, qsizetype index);

} // namespace CatalogDecoding
} // namespace lumetra
