/*
 * Turns the token endpoint's reply into a dated token set, and moves token sets to and from stored
 * JSON. A reply goes through decode() and then tokens(), which checks lifetimes, turns them into
 * absolute dates and ends with validFormat(). Reading a stored set with fromJSON() checks only
 * that the keys are there with the right types, so validFormat() is a separate step for its
 * caller.
 */
#include "site/account/SiteOAuthTokens.h"

#include "platform/OAuthReply.h"
#include "site/account/SiteAuthError.h"
#include "site/account/SiteOAuthConfiguration.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using Kind = SiteAuthError::Kind;

[[noreturn]] void invalid() { throw SiteAuthError(Kind::invalidResponse); }

// 2001-01-01 00:00:00 UTC, the stored dates' origin.
constexpr qint64 referenceMSecs = 978'307'200'000;

// The pattern is anchored at both ends, so the rest after the prefix must be 43 characters
// exactly: "lat_" with 42 or 44 fails, as does a trailing line break.
bool hasShape(const QString &token, const char *prefix)
{
    static const QRegularExpression body(
        QRegularExpression::anchoredPattern(u"[A-Za-z0-9_-]{43}"_s));
    const QString start = QString::fromLatin1(prefix);
    return token.startsWith(start) && body.match(token.mid(start.size())).hasMatch();
}

// 2001-01-01 00:00:01.500 UTC is 978307201500 ms since the epoch and is written as 1.5.
JSONValue dateValue(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch() - referenceMSecs) / 1000.0;
}

const JSONValue &member(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    if (!value)
        invalid();
    return *value;
}

QString textMember(const JSONObject &object, const QString &key)
{
    const QString *text = member(object, key).string();
    if (!text)
        invalid();
    return *text;
}

double numberMember(const JSONObject &object, const QString &key)
{
    const std::optional<double> number = member(object, key).number();
    if (!number)
        invalid();
    return *number;
}

QDateTime dateMember(const JSONObject &object, const QString &key)
{
    const double seconds = numberMember(object, key);
    const double msecs = seconds * 1000.0 + double(referenceMSecs);
    // Beyond what QDateTime holds the date could not have been written by us.
    if (!std::isfinite(msecs) || std::abs(msecs) > 1e17)
        invalid();
    // Rounding undoes the small error of the division in dateValue(), so a date returns to the
    // same millisecond. The range check above keeps llround within qint64.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(msecs)), Qt::UTC);
}

} // namespace

bool SiteOAuthTokens::validFormat() const
{
    return hasShape(access, accessPrefix) && hasShape(refresh, refreshPrefix) &&
           scopes == SiteOAuthConfiguration::scopes() && accessExpiresAt.isValid() &&
           refreshExpiresAt.isValid();
}

JSONValue SiteOAuthTokens::toJSON() const
{
    // A QSet has no fixed order; sorting makes equal token sets give equal JSON.
    QStringList sorted = scopes.values();
    sorted.sort();
    JSONArray granted;
    for (const QString &scope : sorted)
        granted.append(scope);
    return JSONObject{{u"access"_s, access},
                      {u"refresh"_s, refresh},
                      {u"accessExpiresAt"_s, dateValue(accessExpiresAt)},
                      {u"refreshExpiresAt"_s, dateValue(refreshExpiresAt)},
                      {u"scopes"_s, granted}};
}

SiteOAuthTokens SiteOAuthTokens::fromJSON(const JSONValue &value)
{
    const JSONObject *object = value.object();
    if (!object)
        invalid();
    SiteOAuthTokens tokens{textMember(*object, u"access"_s),
                           textMember(*object, u"refresh"_s),
                           dateMember(*object, u"accessExpiresAt"_s),
                           dateMember(*object, u"refreshExpiresAt"_s),
                           {}};
    const JSONArray *scopes = member(*object, u"scopes"_s).array();
    if (!scopes)
        invalid();
    // A repeated scope collapses in the set, and an unknown one is kept here for validFormat() to
    // refuse.
    for (const JSONValue &scope : *scopes) {
        if (!scope.string())
            invalid();
        tokens.scopes.insert(*scope.string());
    }
    return tokens;
}

SiteOAuthTokenResponse SiteOAuthTokenResponse::decode(const QByteArray &json)
{
    const OAuthFields fields(json, std::make_exception_ptr(SiteAuthError(Kind::invalidResponse)));
    return SiteOAuthTokenResponse{
        fields.string(u"access_token"_s),       fields.string(u"refresh_token"_s),
        fields.string(u"token_type"_s),         fields.number(u"expires_in"_s),
        fields.number(u"refresh_expires_in"_s), fields.string(u"scope"_s)};
}

SiteOAuthTokens SiteOAuthTokenResponse::tokens(const QDateTime &now) const
{
    // The type is compared without regard to case, so "Bearer" passes too.
    if (token_type.toLower() != u"bearer"_s)
        invalid();
    // NaN compares false with both limits and would slip through them, hence the isfinite test.
    if (!std::isfinite(expires_in) || expires_in <= 0 || expires_in > maxAccessSeconds)
        invalid();
    if (!std::isfinite(refresh_expires_in) || refresh_expires_in <= 0 ||
        refresh_expires_in > maxRefreshSeconds)
        invalid();
    const auto after = [&now](double seconds) {
        return now.addMSecs(qint64(std::llround(seconds * 1000.0)));
    };
    // With expires_in 900 and refresh_expires_in 600 both dates become now plus 600 seconds.
    SiteOAuthTokens tokens{access_token,
                           refresh_token,
                           after(std::min(expires_in, refresh_expires_in)),
                           after(refresh_expires_in),
                           {}};
    // Doubled spaces would otherwise add an empty scope and make the set differ from the expected
    // one.
    for (const QString &piece : scope.split(u' ', Qt::SkipEmptyParts))
        tokens.scopes.insert(piece);
    // This also refuses an invalid now, because the dates computed from it are invalid as well.
    if (!tokens.validFormat())
        invalid();
    return tokens;
}

} // namespace lumetra
