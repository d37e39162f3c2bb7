#include "ai/accounts/ChatGPTProtocol.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <openssl/rand.h>

using namespace Qt::StringLiterals;

namespace lumetra::ChatGPTProtocol {

QString issuer() { return u"https://auth.openai.com"_s; }

QUrl apiResource() { return QUrl(u"https://api.openai.com/v1"_s); }

QUrl usageURL() { return QUrl(u"https://chatgpt.com/settings/usage"_s); }

QString base64url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomValue()
{
    QByteArray bytes(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(bytes.size())) != 1)
        throw ScenarioError::invalid(L10n::tr(u"Impossible de préparer la connexion sécurisée."_s));
    return base64url(bytes);
}

QByteArray form(const QMap<QString, QString> &values)
{
    QByteArray body;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    // toPercentEncoding already escapes "+"; kept explicit because decoders read "+" as a space.
    body.replace("+", "%2B");
    return body;
}

} // namespace lumetra::ChatGPTProtocol
