#pragma once

#include "model/JSONValue.h"
#include "platform/HttpTransfer.h"
#include "platform/NetworkSession.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace lumetra {

// A reply of an OAuth server's endpoint, read whole within a size cap. Its status and media type
// are the caller's to judge: each server has its own rules and messages.
struct OAuthReply
{
    int status = 0;
    // The content type's media type, lowercased, without its parameters.
    QByteArray mediaType;
    QByteArray body;

    bool isHttp() const { return status >= 100; }
    bool succeeded() const { return status >= 200 && status <= 299; }
    bool isJSON() const { return mediaType == "application/json"; }
    // The OAuth error code of a failed reply: the "error" member when it is a string, else, when
    // `nested`, the "code" member of an "error" object. Nothing for a body that is not JSON.
    std::optional<QString> errorCode(bool nested = false) const;

    // A form POST of `fields` to `endpoint`.
    static HttpRequest formPost(const QUrl &endpoint, const QMap<QString, QString> &fields);
    // Reads at most `limit` body bytes (more throws the bounded reader's error) and throws
    // CancellationError when the session was cancelled meanwhile.
    static QCoro::Task<OAuthReply> read(HttpRequest request, NetworkSession session, qint64 limit);
};

// The members of a JSON object reply. A body that is not a JSON object, and a required member that
// is missing or of another type, throw `malformed`, so that each server keeps its own message.
class OAuthFields
{
public:
    OAuthFields(const QByteArray &body, std::exception_ptr malformed);

    const JSONObject &object() const { return m_object; }
    QString string(const QString &key) const;
    // Nothing when the member is missing or null.
    std::optional<QString> optionalString(const QString &key) const;
    double number(const QString &key) const;
    bool boolean(const QString &key) const;
    // A string member that is an absolute address.
    QUrl url(const QString &key) const;

private:
    [[noreturn]] void fail() const;
    const JSONValue &member(const QString &key) const;

    JSONObject m_object;
    std::exception_ptr m_malformed;
};

} // namespace lumetra
