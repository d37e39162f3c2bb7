/*
 * Calls the web service's REST endpoints and returns their replies as checked records. Each public
 * call first checks its arguments, so a bad id is refused before anything is sent, and then awaits
 * request(), which adds the token, sends, maps the HTTP status to a SiteSyncError and parses the
 * body. The call then reads its record, requires success to be true and compares the reply with
 * what was asked. The sharing calls also pass through checked().
 */
#include "site/account/SiteSyncAPI.h"

#include "model/L10n.h"
#include "model/SyncDocumentIdentity.h"
#include "platform/BoundedResponse.h"
#include "platform/CancelToken.h"
#include "platform/OffThread.h"
#include "site/account/SiteJSON.h"
#include "site/account/SiteOAuthConfiguration.h"
#include "site/account/SiteSyncError.h"

#include <QCryptographicHash>
#include <QTextBoundaryFinder>
#include <QUrlQuery>
#include <qcoro/qcorofuture.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using Kind = SiteSyncError::Kind;

[[noreturn]] void invalid() { throw SiteSyncError(Kind::invalidResponse); }

void expect(bool condition)
{
    if (!condition)
        invalid();
}

// An id or revision the service can be sent and can send back unchanged.
bool positive(qint64 value) { return value >= 1 && value <= SiteJSON::maxExactInteger; }
// Unlike positive(), this accepts an absent, zero or negative value; it asks only that the number
// stays exact in JSON.
bool exact(const std::optional<qint64> &value)
{
    return !value || (*value >= -SiteJSON::maxExactInteger && *value <= SiteJSON::maxExactInteger);
}

QByteArray compact(const JSONValue &value) { return value.toJson(JSONWriteOptions{false}); }

// "Application/JSON; charset=utf-8" becomes "application/json". An empty header is fine, as
// split() then still gives one empty part.
QByteArray mediaType(const QByteArray &contentType)
{
    return contentType.split(';').first().trimmed().toLower();
}

bool isJSON(const HttpHead &head) { return mediaType(head.contentType) == "application/json"; }

// Counts characters as a reader sees them: "e" followed by a combining accent is two code units
// but counts as one. The finder returns -1 at the end, so an empty text gives 0.
qsizetype graphemes(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// 400 and 422: the service's own explanation when it gave a usable one.
[[noreturn]] void refused(const BoundedResponse::Body &reply)
{
    // The size is tested before parsing, so an oversized error body is never parsed.
    if (!isJSON(reply.head) || reply.data.size() > SiteSyncAPI::errorBodyLimit)
        invalid();
    const JSONObject failure = SiteJSON::parseObject(reply.data);
    const std::optional<QString> description =
        SiteJSON::optionalText(failure, u"error_description"_s);
    if (!description)
        invalid();
    // Trimming comes before counting, so an explanation of blanks alone has length 0 and is
    // treated as an invalid reply.
    const QString trimmed = description->trimmed();
    const qsizetype length = graphemes(trimmed);
    if (length < 1 || length > SiteSyncAPI::maxErrorCharacters)
        invalid();
    throw SiteSyncError::rejected(trimmed);
}

// A 404 forgets records, so only the service's own JSON answer counts; a proxy's page does not.
[[noreturn]] void missing(const BoundedResponse::Body &reply)
{
    if (!isJSON(reply.head) || reply.data.size() > SiteSyncAPI::errorBodyLimit)
        invalid();
    // The result is dropped; the parse is there so that a body that is no JSON object fails before
    // the reply can count as missing.
    SiteJSON::parseObject(reply.data);
    throw SiteSyncError(Kind::missing);
}

void checkSuccess(const JSONObject &reply) { expect(SiteJSON::flag(reply, u"success"_s)); }

// Bodies and queries are built outside the coroutines: GCC 12 cannot keep an initializer list
// in a coroutine frame.
QList<std::pair<QString, QString>> designQuery(qint64 id)
{
    return {{u"design_id"_s, QString::number(id)}};
}

// Holds the design's id, one more field chosen by the caller and, when given, a role. Deleting
// passes the expected revision, sharing an email, and changing or removing a member the user's id.
QByteArray memberBody(qint64 id, const QString &key, const JSONValue &value,
                      std::optional<SiteShareRole> role = std::nullopt)
{
    JSONObject body{{u"design_id"_s, id}, {key, value}};
    if (role)
        body.insert(u"role"_s, shareRoleText(*role));
    return compact(body);
}

} // namespace

SiteSyncAPI::SiteSyncAPI(QUrl baseURL, NetworkSession session, Credential credential,
                         Unauthorized unauthorized)
    : m_baseURL(std::move(baseURL))
    , m_session(std::move(session))
    , m_credential(std::move(credential))
    , m_unauthorized(std::move(unauthorized))
{
    // The member is tested because the parameter has already been moved from.
    expect(SiteOAuthConfiguration::isSecureAddress(m_baseURL));
    // Without a credential source the token is empty, which request() reports as unauthorized
    // before sending anything.
    if (!m_credential)
        m_credential = []() -> QCoro::Task<QString> { co_return QString(); };
    if (!m_unauthorized)
        m_unauthorized = [](QString) -> QCoro::Task<void> { co_return; };
}

// Gives 64 lower-case hex digits. The text is not normalized, so a difference in case or spacing
// gives another key.
QString SiteSyncAPI::accountKey(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Takes the object by value, so the coroutine frame owns its copy and the caller's object need not
// outlive the awaits.
QCoro::Task<JSONObject> SiteSyncAPI::request(SiteSyncAPI self, QString path, Query query,
                                             std::optional<QByteArray> body)
{
    QUrl url = self.m_baseURL;
    // A base path of "/api" and "me.php" give "/api/me.php", so the base address must not end in a
    // slash.
    url.setPath(url.path() + u'/' + path);
    if (!query.isEmpty()) {
        QUrlQuery items;
        for (const auto &[name, value] : query)
            items.addQueryItem(name, value);
        url.setQuery(items);
    }
    HttpRequest request;
    request.request.setUrl(url);
    request.idleTimeout = std::chrono::seconds(idleSeconds);
    request.totalTimeout = std::chrono::seconds(totalSeconds);

    const QString token = co_await self.m_credential();
    // A line break would end the Authorization header early and turn the rest of the token into
    // further header text. The unauthorized handler is not called here, since the service has not
    // refused any token.
    if (token.isEmpty() || token.contains(u'\r') || token.contains(u'\n'))
        throw SiteSyncError(Kind::unauthorized);
    // The presence of a body selects the method, so even an empty one is posted.
    request.method = body ? "POST" : "GET";
    request.request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.request.setRawHeader("Accept", "application/json");
    if (body) {
        request.body = *body;
        request.request.setRawHeader("Content-Type", "application/json");
    }

    const BoundedResponse::Body reply =
        co_await BoundedResponse::data(request, self.m_session, replyLimit);
    // Tested before the status, so that a cancelled call does not set off the unauthorized handler
    // with a late 401.
    if (self.m_session.cancel && self.m_session.cancel->isCancelled())
        throw CancellationError();
    const int status = reply.head.status;
    if (status < 100)
        invalid();
    if (status == 401) {
        // The handler receives the very token that was refused, which lets it tell that token from
        // a newer one. It finishes before the error reaches the caller.
        co_await self.m_unauthorized(token);
        throw SiteSyncError(Kind::unauthorized);
    }
    if (status == 403)
        throw SiteSyncError(Kind::forbidden);
    if (status == 404)
        missing(reply);
    if (status == 409)
        throw SiteSyncError(Kind::conflict);
    if (status == 400 || status == 422)
        refused(reply);
    // Whatever status was not handled above ends here, redirects and server errors included, and
    // so does a successful reply that is not JSON.
    if (status < 200 || status > 299 || !isJSON(reply.head))
        invalid();
    // A reply under the size cap still takes long to parse: the window does not wait for it.
    auto parsing = offThread([data = reply.data] { return SiteJSON::parseObject(data); });
    OffThread<JSONObject> parsed = co_await parsing;
    JSONObject object = parsed.take();
    // Cancellation may have come while the parse was awaited, so it is tested again.
    if (self.m_session.cancel && self.m_session.cancel->isCancelled())
        throw CancellationError();
    // Only requires that the flag is there; its value is judged by the caller, through
    // checkSuccess() or the record it reads.
    SiteJSON::flag(object, u"success"_s);
    co_return object;
}

QCoro::Task<SiteUser> SiteSyncAPI::user() const
{
    const JSONObject reply = co_await request(*this, u"me.php"_s, {}, std::nullopt);
    const SiteUser user = SiteUser::fromJSON(SiteJSON::required(reply, u"user"_s));
    checkSuccess(reply);
    expect(user.id >= 1);
    co_return user;
}

QCoro::Task<SiteListPayload> SiteSyncAPI::listWithFolders() const
{
    const JSONObject reply = co_await request(*this, u"list_designs.php"_s, {}, std::nullopt);
    SiteListPayload payload;
    payload.items =
        SiteJSON::listOf(SiteJSON::required(reply, u"items"_s), &SiteDesignSummary::fromJSON);
    if (const JSONValue *folders = SiteJSON::optional(reply, u"folders"_s))
        payload.folders = SiteJSON::listOf(*folders, &SiteRemoteFolder::fromJSON);
    checkSuccess(reply);
    QSet<qint64> ids;
    for (const SiteDesignSummary &item : payload.items) {
        expect(item.id >= 1 && item.revision >= 1);
        ids.insert(item.id);
    }
    // Duplicate ids shrink the set: items 4, 7 and 4 give two ids for three items, and the listing
    // is refused.
    expect(ids.size() == payload.items.size());
    co_return payload;
}

QCoro::Task<SiteOrganizationResponse> SiteSyncAPI::organize(SiteOrganizationRequest request) const
{
    bool idsExact = exact(request.id) && exact(request.designId) && exact(request.folderId);
    for (qint64 id : request.designIds.value_or(QList<qint64>()))
        idsExact = idsExact && exact(id);
    expect(idsExact);
    // The parameter named request hides the member function, hence the qualified call here and in
    // save() and presence().
    const JSONObject reply = co_await SiteSyncAPI::request(*this, u"organize_designs.php"_s, {},
                                                           compact(request.toJSON()));
    const SiteOrganizationResponse response = SiteOrganizationResponse::fromJSON(reply);
    expect(response.success);
    co_return response;
}

QCoro::Task<SiteDesign> SiteSyncAPI::download(qint64 id) const
{
    expect(positive(id));
    const JSONObject reply =
        co_await request(*this, u"get_design.php"_s, designQuery(id), std::nullopt);
    const SiteDesign design = SiteDesign::fromJSON(SiteJSON::required(reply, u"design"_s));
    checkSuccess(reply);
    // A reply about another design is refused, so its content cannot be stored under the requested
    // id.
    expect(design.id == id && design.revision >= 1);
    co_return design;
}

QCoro::Task<SiteDesignSummary> SiteSyncAPI::save(SiteSaveRequest request) const
{
    // An update needs both an id and the revision it builds on, while a new design must not name a
    // revision.
    const bool update = request.design_id.has_value();
    if (update)
        expect(positive(*request.design_id) && request.expected_revision &&
               positive(*request.expected_revision));
    else
        expect(!request.expected_revision);
    const JSONObject reply =
        co_await SiteSyncAPI::request(*this, u"save_design.php"_s, {}, compact(request.toJSON()));
    const SiteDesignSummary summary =
        SiteDesignSummary::fromJSON(SiteJSON::required(reply, u"design"_s));
    checkSuccess(reply);
    expect(summary.id >= 1 && summary.revision >= 1);
    // An update must move the revision forward: with 5 expected, a reply of 6 or 9 passes and 5 is
    // refused.
    if (update)
        expect(summary.id == *request.design_id && summary.revision > *request.expected_revision);
    co_return summary;
}

// The expected revision goes along with the id, and a 409 answer leaves request() as a conflict.
// Success also needs the reply to name the same id under "deleted".
QCoro::Task<void> SiteSyncAPI::deleteDesign(qint64 id, qint64 expectedRevision) const
{
    expect(positive(id) && positive(expectedRevision));
    const JSONObject reply =
        co_await request(*this, u"delete_design.php"_s, {},
                         memberBody(id, u"expected_revision"_s, expectedRevision));
    const qint64 deleted =
        SiteJSON::integer(SiteJSON::objectOf(SiteJSON::required(reply, u"deleted"_s)), u"id"_s);
    checkSuccess(reply);
    expect(deleted == id);
}

QCoro::Task<SitePresence> SiteSyncAPI::presence(SitePresenceRequest request) const
{
    expect(positive(request.design_id) &&
           SyncDocumentIdentity::parseCanonicalUuid(request.client_id).has_value());
    const JSONObject reply =
        co_await SiteSyncAPI::request(*this, u"presence.php"_s, {}, compact(request.toJSON()));
    const SitePresence presence = SitePresence::fromJSON(SiteJSON::required(reply, u"presence"_s));
    checkSuccess(reply);
    // A reply with more participants than the cap is refused as a whole, not cut short.
    expect(presence.revision >= 1 && presence.participants.size() <= maxParticipants);
    co_return presence;
}

// Accepts sharing only for the requested design and with an owner among its members, so an empty
// member list fails too.
SiteSharing SiteSyncAPI::checked(const std::optional<SiteSharing> &sharing, qint64 id)
{
    expect(sharing && sharing->designId == id);
    for (const SiteMember &member : sharing->members) {
        if (member.role == u"owner"_s)
            return *sharing;
    }
    invalid();
}

// The common path of sharing(), share() and setRole(): all three get the full sharing state back,
// and it must pass checked().
QCoro::Task<SiteSharing> SiteSyncAPI::sharingReply(QString path, Query query,
                                                   std::optional<QByteArray> body, qint64 id) const
{
    const JSONObject reply = co_await request(*this, path, query, body);
    const SiteSharing sharing = SiteSharing::fromJSON(SiteJSON::required(reply, u"sharing"_s));
    checkSuccess(reply);
    co_return checked(sharing, id);
}

QCoro::Task<SiteSharing> SiteSyncAPI::sharing(qint64 id) const
{
    expect(positive(id));
    co_return co_await sharingReply(u"collaborators.php"_s, designQuery(id), std::nullopt, id);
}

QCoro::Task<SiteSharing> SiteSyncAPI::share(qint64 id, QString email, SiteShareRole role) const
{
    expect(positive(id));
    co_return co_await sharingReply(u"share_design.php"_s, {},
                                    memberBody(id, u"email"_s, email, role), id);
}

QCoro::Task<SiteSharing> SiteSyncAPI::setRole(qint64 id, qint64 userID, SiteShareRole role) const
{
    expect(positive(id) && positive(userID));
    co_return co_await sharingReply(u"collaborator_role.php"_s, {},
                                    memberBody(id, u"user_id"_s, userID, role), id);
}

QCoro::Task<std::optional<SiteSharing>> SiteSyncAPI::unshare(qint64 id, qint64 userID) const
{
    expect(positive(id) && positive(userID));
    const JSONObject reply =
        co_await request(*this, u"unshare_design.php"_s, {}, memberBody(id, u"user_id"_s, userID));
    std::optional<SiteSharing> sharing;
    if (const JSONValue *value = SiteJSON::optional(reply, u"sharing"_s))
        sharing = SiteSharing::fromJSON(*value);
    checkSuccess(reply);
    // Success without "sharing" is a valid answer and gives nothing, but sharing that is present
    // must pass the same checks as elsewhere.
    if (!sharing)
        co_return std::nullopt;
    co_return checked(sharing, id);
}

} // namespace lumetra
