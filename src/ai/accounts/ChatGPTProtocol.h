#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

namespace lumetra {

// Random values, form bodies and the fixed addresses of the ChatGPT sign-in.
namespace ChatGPTProtocol {

// The deployment addresses; only their form (https, issuer without path or trailing slash) is
// relied on by the checks.
QString issuer();
QUrl apiResource();
QUrl usageURL();

// 32 secure random bytes as 43 URL-safe Base64 characters without padding.
QString randomValue();
// Pairs sorted by name; "+" is always sent as "%2B" so a form decoder never reads a space.
QByteArray form(const QMap<QString, QString> &values);

// Unpadded Base64url, as PKCE and JWTs write it.
QString base64url(const QByteArray &bytes);

} // namespace ChatGPTProtocol

} // namespace lumetra
