/*
 * Carries one exchange with an OAuth server from form fields to typed values. A request is built
 * as a form POST, run under a byte limit, and kept as status, media type and raw body without
 * judging the status. The body is parsed only afterwards, in one of two ways: the error lookup
 * tolerates a body it cannot use, while the field reader throws the caller's own exception at the
 * first mismatch.
 */
#include "platform/OAuthReply.h"

#include "model/UserError.h"
#include "platform/BoundedResponse.h"
#include "platform/CancelToken.h"
#include "platform/OAuthSignIn.h"

using namespace Qt::StringLiterals;

namespace lumetra {

std::optional<QString> OAuthReply::errorCode(bool nested) const
{
    try {
        const JSONValue value = JSONValue::parse(body);
        const JSONObject *object = value.object();
        const JSONValue *error = object ? object->find(u"error"_s) : nullptr;
        if (!error)
            return std::nullopt;
        // A string wins whether or not `nested` is set.
        if (error->string())
            return *error->string();
        // With {"error":{"code":"slow_down"}} this yields "slow_down" when `nested` is true;
        // otherwise the result is empty.
        if (const JSONObject *inner = nested ? error->object() : nullptr) {
            if (const JSONValue *code = inner->find(u"code"_s); code && code->string())
                return *code->string();
        }
    } catch (const UserError &) {
    }
    return std::nullopt;
}

HttpRequest OAuthReply::formPost(const QUrl &endpoint, const QMap<QString, QString> &fields)
{
    HttpRequest request;
    request.request.setUrl(endpoint);
    request.method = "POST";
    request.request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = OAuthSignIn::form(fields);
    return request;
}

QCoro::Task<OAuthReply> OAuthReply::read(HttpRequest request, NetworkSession session, qint64 limit)
{
    const BoundedResponse::Body body = co_await BoundedResponse::data(request, session, limit);
    // Checked after the read, so a reply that arrives after cancellation is discarded.
    if (session.cancel && session.cancel->isCancelled())
        throw CancellationError();
    // "Application/JSON; charset=utf-8" becomes "application/json", the exact form isJSON()
    // compares with.
    co_return OAuthReply{body.head.status,
                         body.head.contentType.split(';').first().trimmed().toLower(), body.data};
}

OAuthFields::OAuthFields(const QByteArray &body, std::exception_ptr malformed)
    : m_malformed(std::move(malformed))
{
    // Bytes that are not UTF-8 or not JSON at all are as malformed as a reply of the wrong shape.
    try {
        const JSONValue value = JSONValue::parse(body);
        if (const JSONObject *object = value.object()) {
            // Copied because `value` owns the parsed tree and dies with this block.
            m_object = *object;
            return;
        }
    } catch (const UserError &) {
    }
    // Valid JSON of another kind, such as an array, also ends here.
    fail();
}

// Needs a non-null exception, since rethrowing a null pointer is undefined.
void OAuthFields::fail() const { std::rethrow_exception(m_malformed); }

const JSONValue &OAuthFields::member(const QString &key) const
{
    const JSONValue *value = m_object.find(key);
    if (!value)
        fail();
    // Refers into m_object, so it is good only while this object lives.
    return *value;
}

QString OAuthFields::string(const QString &key) const
{
    const QString *text = member(key).string();
    if (!text)
        fail();
    return *text;
}

std::optional<QString> OAuthFields::optionalString(const QString &key) const
{
    const JSONValue *value = m_object.find(key);
    if (!value || value->isNull())
        return std::nullopt;
    // Absence is allowed, but a wrong type is not: a number here throws.
    if (!value->string())
        fail();
    return *value->string();
}

double OAuthFields::number(const QString &key) const
{
    const std::optional<double> number = member(key).number();
    if (!number)
        fail();
    return *number;
}

bool OAuthFields::boolean(const QString &key) const
{
    const std::optional<bool> flag = member(key).boolean();
    if (!flag)
        fail();
    return *flag;
}

QUrl OAuthFields::url(const QString &key) const
{
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it.
    const QUrl address = QUrl::fromEncoded(string(key).toUtf8(), QUrl::StrictMode);
    if (!address.isValid())
        fail();
    return address;
}

} // namespace lumetra
