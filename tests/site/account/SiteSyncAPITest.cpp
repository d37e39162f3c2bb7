// The REST client against the web service's double, through real TLS sockets.
#include "model/L10n.h"
#include "platform/BoundedResponse.h"
#include "site/account/SiteJSON.h"
#include "site/account/SiteRecords.h"
#include "site/account/SiteRequests.h"
#include "support/site/account/SiteFixture.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTimer>

#include <memory>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// The identity of a first save. Saving twice with it looks to the service like one save repeated,
// so a test that wants a second design passes a UUID of its own.
const QUuid clientUUID = QUuid::fromString(u"6f2a4c1e-0d3b-4e5f-8a9b-1c2d3e4f5a6b"_s);
const QString windowID = u"0b6c1d2e-3f40-4a5b-8c6d-7e8f9a0b1c2d"_s;
// A connection that ends before any reply is a failure to reach the service, as a reset is.
const QString brokenBeforeReply = u"transport"_s;

// A first save has neither id nor expected revision; update() below gives both. One without the
// other is refused by the client.
SiteSaveRequest newDesign(const QString &title, QUuid id = clientUUID)
{
    return SiteSaveRequest{id, std::nullopt, std::nullopt, title, Scenario(document(title))};
}

SiteOrganizationRequest organization(const QString &action)
{
    SiteOrganizationRequest request;
    request.action = action;
    return request;
}

// `expected` is the revision the edit was based on. The service accepts the update only while that
// is still the current one.
SiteSaveRequest update(qint64 id, qint64 expected, const QString &title)
{
    return SiteSaveRequest{clientUUID, id, expected, title, Scenario(document(title))};
}

class SiteSyncAPITest : public SiteFixture
{
protected:
    // A client whose credential counts its calls and hands out `sent`.
    SiteSyncAPI counted(QString sent, std::shared_ptr<int> calls,
                        SiteSyncAPI::Unauthorized unauthorized = {}) const
    {
        QUrl base = site.issuer();
        base.setPath(u"/api/v1"_s);
        // The lambda holds its captures by value, the counter through a shared pointer, because
        // the client keeps calling it after this function has returned.
        return SiteSyncAPI(
            base, session,
            [sent, calls]() -> QCoro::Task<QString> {
                ++*calls;
                co_return sent;
            },
            std::move(unauthorized));
    }

    // Qt sends a request again, a POST too, when its connection breaks before the reply: every
    // attempt breaks until the faults are cleared.
    void resetAfterApplying(const QString &endpoint)
    {
        // The fault outlasts a single call, so a test must send clearFaults before it expects this
        // endpoint to answer again.
        site.fault(endpoint, {{u"kind"_s, u"reset"_s}, {u"times"_s, 10}});
    }

    qint64 saved(const QString &title, QUuid id = clientUUID)
    {
        return runTask(api().save(newDesign(title, id))).id;
    }
};

TEST_F(SiteSyncAPITest, RequestsCarryTheTokenAndTheirMethodQueryAndBody)
{
    EXPECT_EQ(runTask(api().user()), (SiteUser{ana, u"ana"_s, u"ana@example.test"_s}));
    const qint64 id = saved(u"Écrire"_s);
    runTask(api().download(id));

    const QList<JSONObject> requests = site.requests();
    // An assertion that stops the test, since the lines below index into the list.
    ASSERT_EQ(requests.size(), 3);
    const JSONObject me = requests[0];
    EXPECT_EQ(me.value(u"method"_s), JSONValue(u"GET"_s));
    EXPECT_EQ(me.value(u"path"_s), JSONValue(u"/api/v1/me.php"_s));
    EXPECT_EQ(me.value(u"query"_s), JSONValue(JSONArray()));
    EXPECT_EQ(headerOf(me, u"authorization"_s), u"Bearer "_s + token);
    EXPECT_EQ(headerOf(me, u"accept"_s), u"application/json"_s);
    EXPECT_EQ(headerOf(me, u"content-type"_s), QString());
    EXPECT_EQ(me.value(u"body"_s), JSONValue(u""_s));

    const JSONObject save = requests[1];
    EXPECT_EQ(save.value(u"method"_s), JSONValue(u"POST"_s));
    EXPECT_EQ(headerOf(save, u"content-type"_s), u"application/json"_s);
    EXPECT_FALSE(save.value(u"body"_s).toString().contains(u'\n'));
    // The id and the expected revision of a first save are left out of the body altogether, not
    // sent as null.
    EXPECT_EQ(bodyOf(save).keys(), (QStringList{u"client_uuid"_s, u"document"_s, u"title"_s}));

    const JSONObject download = requests[2];
    EXPECT_EQ(download.value(u"path"_s), JSONValue(u"/api/v1/get_design.php"_s));
    EXPECT_EQ(download.value(u"query"_s),
              JSONValue(JSONArray{JSONArray{u"design_id"_s, QString::number(id)}}));
}

TEST_F(SiteSyncAPITest, DesignLifecycleFollowsTheRevisions)
{
    const SiteDesignSummary first = runTask(api().save(newDesign(u"Écrire"_s)));
    EXPECT_EQ(first.revision, 1);
    EXPECT_EQ(first.role, u"owner"_s);

    SiteListPayload listed = runTask(api().listWithFolders());
    ASSERT_EQ(listed.items.size(), 1);
    EXPECT_EQ(listed.items[0], first);
    // An empty list of folders, which is not the same as no list: the client keeps a listing
    // without folders apart as nullopt.
    EXPECT_EQ(listed.folders, QList<SiteRemoteFolder>());

    const SiteDesignSummary second = runTask(api().save(update(first.id, 1, u"Lire"_s)));
    EXPECT_EQ(second.revision, 2);
    const SiteDesign downloaded = runTask(api().download(first.id));
    EXPECT_EQ(downloaded.title, u"Lire"_s);
    EXPECT_EQ(downloaded.document, Scenario(document(u"Lire"_s)));

    // The design is at revision 2 by now. A stale update and a stale deletion both fail and change
    // nothing, which is why the deletion naming revision 2 then succeeds.
    EXPECT_EQ(outcomeOf(api().save(update(first.id, 1, u"Vieux"_s))), u"conflict"_s);
    EXPECT_EQ(outcomeOf(api().deleteDesign(first.id, 1)), u"conflict"_s);
    EXPECT_EQ(outcomeOf(api().deleteDesign(first.id, 2)), u"ok"_s);
    EXPECT_EQ(outcomeOf(api().download(first.id)), u"missing"_s);
    EXPECT_TRUE(runTask(api().listWithFolders()).items.isEmpty());
}

TEST_F(SiteSyncAPITest, ArgumentChecksFailBeforeTheTokenIsAsked)
{
    auto calls = std::make_shared<int>(0);
    const SiteSyncAPI client = counted(token, calls);
    // The two halves of an update are taken apart here: an id without a revision, then a revision
    // without an id.
    SiteSaveRequest noRevision = update(12, 1, u"t"_s);
    noRevision.expected_revision.reset();
    SiteSaveRequest revisionOnly = newDesign(u"t"_s);
    revisionOnly.expected_revision = 3;
    // 2^53 + 1 is 9007199254740993, the first whole number that a double cannot hold; as a JSON
    // number it could come back as its neighbour and name another design.
    const qint64 beyond = (qint64(1) << 53) + 1;
    const std::function<QString()> cases[] = {
        [&] { return outcomeOf(client.download(0)); },
        [&] { return outcomeOf(client.download(beyond)); },
        [&] { return outcomeOf(client.sharing(-1)); },
        [&] { return outcomeOf(client.save(noRevision)); },
        [&] { return outcomeOf(client.save(revisionOnly)); },
        [&] { return outcomeOf(client.save(update(0, 1, u"t"_s))); },
        [&] { return outcomeOf(client.save(update(12, 0, u"t"_s))); },
        [&] { return outcomeOf(client.deleteDesign(0, 1)); },
        [&] { return outcomeOf(client.deleteDesign(1, 0)); },
        [&] {
            return outcomeOf(client.presence({0, windowID, {}, {}}));
        },
        [&] {
            return outcomeOf(client.presence({1, u"not-a-uuid"_s, {}, {}}));
        },
        [&] {
            // One character short of a UUID, so a check of the general look of the text is not
            // enough.
            return outcomeOf(client.presence({1, windowID.left(35), {}, {}}));
        },
        [&] { return outcomeOf(client.share(0, u"b@example.test"_s, SiteShareRole::editor)); },
        [&] { return outcomeOf(client.setRole(1, 0, SiteShareRole::viewer)); },
        [&] { return outcomeOf(client.unshare(0, 1)); },
        [&] {
            SiteOrganizationRequest r = organization(u"set_organization"_s);
            r.designId = beyond;
            return outcomeOf(client.organize(r));
        },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i](), u"invalidResponse"_s) << "case " << i;
    // Zero calls show that arguments are checked before the credential is asked for, which could
    // otherwise set off a token renewal for a request that can never be sent.
    EXPECT_EQ(*calls, 0);
    EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(SiteSyncAPITest, UnusableTokenIsRefusedUnsentAndNotReported)
{
    // A line break inside a header value would end the header early, so such a token must not
    // reach the request. The empty one could only produce a header without a credential.
    for (const QString &bad : QStringList{QString(), token + u"\r\n"_s, u"lat_a\nb"_s, u"\r"_s}) {
        auto reported = std::make_shared<int>(0);
        auto calls = std::make_shared<int>(0);
        const SiteSyncAPI client = counted(bad, calls, [reported](QString) -> QCoro::Task<void> {
            ++*reported;
            co_return;
        });
        EXPECT_EQ(outcomeOf(client.user()), u"unauthorized"_s);
        // The credential was asked once, yet nothing is reported: a report means that the service
        // refused a token, and this one never left the client.
        EXPECT_EQ(*calls, 1);
        EXPECT_EQ(*reported, 0);
    }
    EXPECT_TRUE(site.requests().isEmpty());

    QUrl base = site.issuer();
    base.setPath(u"/api/v1"_s);
    // An error thrown by the credential itself reaches the caller as it is, not turned into
    // "unauthorized".
    const SiteSyncAPI signedOut(base, session, []() -> QCoro::Task<QString> {
        throw SiteAuthError(SiteAuthError::Kind::reconnect);
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of being held in the task.
        co_return QString();
    });
    EXPECT_EQ(outcomeOf(signedOut.user()), u"auth:reconnect"_s);
    EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(SiteSyncAPITest, RefusedTokenIsReportedExactlyAsSentBeforeTheFailure)
{
    QStringList reported;
    QString current = token;
    const SiteSyncAPI client = api([&reported, &current](QString refused) -> QCoro::Task<void> {
        reported.append(refused);
        // The account renews its tokens meanwhile; this request fails all the same.
        current = u"renewed"_s;
        co_return;
    });
    // Moves the double's clock, not the real one, far enough for it to refuse the token.
    site.advance(901);
    EXPECT_EQ(outcomeOf(client.user()), u"unauthorized"_s);
    // The report carries the token that was sent, not whichever is current by then, so the account
    // can tell a refusal of an old token from one of its new token.
    EXPECT_EQ(reported, QStringList{token});
    EXPECT_EQ(current, u"renewed"_s);
    // One request only: the client leaves repeating the call with a renewed token to its caller.
    EXPECT_EQ(requestsTo(u"me.php"_s).size(), 1);
}

struct StatusCase
{
    int status;
    QString contentType;
    QByteArray body;
    QString result;
};

// The service's error body, written compactly so that its size is that of its content.
QByteArray described(const QString &description)
{
    return JSONValue(JSONObject{{u"success"_s, false}, {u"error_description"_s, description}})
        .toJson(JSONWriteOptions{false});
}

TEST_F(SiteSyncAPITest, StatusesMapToTheirErrors)
{
    const QString json = u"application/json"_s;
    const QString twelve = u"Titre requis"_s;
    // 300 letters for a reader but 301 code units, as the last one is an e followed by a combining
    // accent. It passes where 301 plain letters fail, so the limit counts visible characters.
    const QString longest = QString(299, u'e') + u"e\u0301"_s;
    QByteArray padded = described(twelve);
    // Blanks go in before the closing brace, so the text remains valid JSON and grows to 16,385
    // bytes, one more than 16 KiB. The same description passes without them, so size alone causes
    // the refusal.
    padded.insert(padded.size() - 1, QByteArray(16'385 - padded.size(), ' '));
    // A conflict is recognised by its status alone, but 404, 400 and 422 need a JSON body to be
    // believed; a page from some other server must not read as a missing design. Descriptions are
    // trimmed before use, and one that is blank, too long or not text makes the reply invalid.
    // With status 200, the reply must still say success is true and hold a usable user.
    const StatusCase cases[] = {
        {403, json, described(u"Non"_s), u"forbidden"_s},
        {404, json, described(u"Introuvable"_s), u"missing"_s},
        {404, u"text/html"_s, "<h1>Not Found</h1>", u"invalidResponse"_s},
        {404, json, "<h1>Not Found</h1>", u"invalidResponse"_s},
        {409, u"text/plain"_s, "", u"conflict"_s},
        {422, json, described(u"  "_s + twelve + u"\n"_s), u"rejected:"_s + twelve},
        {400, u"application/json; charset=utf-8"_s, described(twelve), u"rejected:"_s + twelve},
        {422, json, described(longest), u"rejected:"_s + longest},
        {422, json, described(QString(301, u'e')), u"invalidResponse"_s},
        {422, json, described(u" \n\t "_s), u"invalidResponse"_s},
        {422, json, "{\"success\":false}", u"invalidResponse"_s},
        {422, json, "{\"error_description\":12}", u"invalidResponse"_s},
        {400, json, padded, u"invalidResponse"_s},
        {400, u"text/html"_s, described(twelve), u"invalidResponse"_s},
        {500, json, described(twelve), u"invalidResponse"_s},
        {418, json, "{\"success\":true}", u"invalidResponse"_s},
        {204, QString(), "", u"invalidResponse"_s},
        {200, u"text/plain"_s, "{\"success\":true,\"user\":{}}", u"invalidResponse"_s},
        {200, json, "{\"user\":{\"id\":1,\"username\":\"a\",\"email\":\"e\"}}",
         u"invalidResponse"_s},
        {200, json, "{\"success\":null,\"user\":{\"id\":1,\"username\":\"a\",\"email\":\"e\"}}",
         u"invalidResponse"_s},
        {200, json, "{\"success\":false,\"user\":{\"id\":1,\"username\":\"a\",\"email\":\"e\"}}",
         u"invalidResponse"_s},
        {200, json, "{\"success\":true,\"user\":{\"id\":0,\"username\":\"a\",\"email\":\"e\"}}",
         u"invalidResponse"_s},
        {200, json, "[true]", u"invalidResponse"_s},
        {200, u"Application/JSON; charset=utf-8"_s,
         "{\"success\":true,\"user\":{\"id\":1,\"username\":\"a\",\"email\":\"e\"}}", u"ok"_s},
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body.left(60).toStdString());
        site.fault(u"me.php"_s, {{u"kind"_s, u"reply"_s},
                                 {u"status"_s, c.status},
                                 {u"contentType"_s, c.contentType},
                                 {u"body"_s, QString::fromUtf8(c.body)}});
        EXPECT_EQ(outcomeOf(api().user()), c.result);
    }
    // The service's own answer, sent as a page.
    site.fault(u"me.php"_s, {{u"kind"_s, u"contentType"_s}, {u"contentType"_s, u"text/html"_s}});
    EXPECT_EQ(outcomeOf(api().user()), u"invalidResponse"_s);
}

TEST_F(SiteSyncAPITest, RedirectIsNotFollowed)
{
    site.fault(u"me.php"_s,
               {{u"kind"_s, u"redirect"_s},
                {u"location"_s, QString(site.issuer().toString() + u"/api/v1/me.php"_s)}});
    EXPECT_EQ(outcomeOf(api().user()), u"invalidResponse"_s);
    // The redirect leads back to the same endpoint, so a client that followed it would show up
    // here as a second request.
    EXPECT_EQ(requestsTo(u"me.php"_s).size(), 1);
}

TEST_F(SiteSyncAPITest, ReplyIsReadWholeUpToTwentyMillionBytes)
{
    const QString tooLarge = u"La réponse du serveur est trop volumineuse."_s;
    // The limit is exact: 20,000,000 bytes pass and one more does not. It must hold both when the
    // length is announced and when only counting the arriving bytes can reveal it.
    const struct
    {
        int bytes;
        bool declared;
        QString result;
    } cases[] = {
        {20'000'000, true, u"ok"_s},
        {20'000'001, true, tooLarge},
        {20'000'001, false, tooLarge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + (c.declared ? " declared" : " undeclared"));
        site.fault(
            u"me.php"_s,
            {{u"kind"_s, u"pad"_s}, {u"bytes"_s, c.bytes}, {u"declareLength"_s, c.declared}});
        EXPECT_EQ(outcomeOf(api().user()), c.result);
    }
}

// A reply of tiny values costs many times its size once parsed: it is refused past a bound on
// its values, before parsing, with its own message.
TEST_F(SiteSyncAPITest, ReplyOfTooManyValuesIsRefusedBeforeParsing)
{
    const QString tooMany = u"La réponse du site contient trop d’éléments pour être lue."_s;
    // The object, "success", "user" and its three members, "pad": seven values besides the
    // array's own; texts holding commas, brackets and quotes count once.
    const qsizetype around = SiteJSON::maxValues - 7;
    // With `around` zeros the reply holds exactly maxValues values; the second row goes one over.
    const struct
    {
        qsizetype zeros;
        QString result;
    } cases[] = {{around, u"ok"_s}, {around + 1, tooMany}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zeros);
        QByteArray body = R"({"success":true,"user":{"id":1,"username":"a,[{","email":"e\",{"},)"
                          R"("pad":[)";
        // n zeros with their commas take 2n - 1 bytes and the closing "]}" two more, so this room
        // is enough and the loop does not reallocate.
        body.reserve(body.size() + 2 * c.zeros + 2);
        for (qsizetype i = 0; i < c.zeros; ++i)
            body += i ? ",0" : "0";
        body += "]}";
        // The counter is checked by itself first, so a failure below points to the client's use of
        // it and not to the counting.
        EXPECT_EQ(jsonValueCount(body), c.zeros + 7);
        site.fault(
            u"me.php"_s,
            {{u"kind"_s, u"reply"_s}, {u"status"_s, 200}, {u"body"_s, QString::fromUtf8(body)}});
        EXPECT_EQ(outcomeOf(api().user()), c.result);
    }
}

TEST_F(SiteSyncAPITest, BrokenTransfersAreTransportErrors)
{
    // The reply breaks off part way. That counts as a failure of the connection, not as a
    // malformed answer from the service.
    site.fault(u"me.php"_s, {{u"kind"_s, u"truncate"_s}});
    EXPECT_EQ(outcomeOf(api().user()), u"transport"_s);

    // The change was made before the connection broke: the client cannot know it.
    resetAfterApplying(u"save_design.php"_s);
    EXPECT_EQ(outcomeOf(api().save(newDesign(u"Écrire"_s))), brokenBeforeReply);
    site.command(u"clearFaults"_s);
    // Every attempt carried the same client UUID, so the double kept a single design although the
    // client was told of a failure.
    EXPECT_EQ(site.command(u"designs"_s).toArray().size(), 1);

    // Shrinks the session's time limits so that a delay of 800 ms exceeds them. The change stays
    // in the fixture's session, so this part comes last.
    session.timeScale = 0.005;
    site.fault(u"me.php"_s, {{u"kind"_s, u"delay"_s}, {u"ms"_s, 800}});
    try {
        runTask(api().user());
        ADD_FAILURE();
    } catch (const TransportError &error) {
        // outcomeOf() would say only "transport", so the error is caught here to tell a timeout
        // from a broken connection.
        EXPECT_EQ(error.code(), TransportError::Code::TimedOut);
    }
}

TEST_F(SiteSyncAPITest, ACertificateThatDoesNotCheckOutIsSaidInWords)
{
    // The double's own certificate, trusted but made for 127.0.0.1, served from another address.
    QFile certificate(site.serverCertificatePath());
    QFile key(QString(site.serverCertificatePath()).replace(u".pem"_s, u".key"_s));
    ASSERT_TRUE(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certificate.readAll()));
    // The key's algorithm has to be named, as QSslKey does not work it out from the file.
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    QSslServer impostor;
    impostor.setSslConfiguration(tls);
    // Still a loopback address, but not the one the certificate was made for, so the check of the
    // host is what must fail.
    ASSERT_TRUE(impostor.listen(QHostAddress(u"127.0.0.2"_s)));

    QUrl base(u"https://127.0.0.2/api/v1"_s);
    base.setPort(impostor.serverPort());
    // Any token will do: the handshake fails before a request could carry it.
    const SiteSyncAPI client(base, session, []() -> QCoro::Task<QString> { co_return u"t"_s; });
    for (const auto &[language, text] :
         {std::pair{u"fr"_s, u"Le certificat de sécurité du site n’a pas pu être vérifié : la "
                             u"connexion a été refusée."_s},
          std::pair{u"en"_s, u"The site’s security certificate could not be verified: the "
                             u"connection was refused."_s}}) {
        // The language is in force both while the request runs and while the message is read, so
        // the test does not depend on when the text is composed.
        L10n::Scope scope(language);
        try {
            runTask(client.user());
            ADD_FAILURE() << "the impostor was believed";
        } catch (const TransportError &error) {
            EXPECT_EQ(error.message(), text);
        }
    }
}

TEST_F(SiteSyncAPITest, FirstSaveRepeatedAfterALostReplyIsDeduplicatedOrDuplicated)
{
    for (const QString &mode : {u"dedup"_s, u"duplicate"_s}) {
        SCOPED_TRACE(mode.toStdString());
        // The reset also wipes accounts and tokens, so both are made again. Design ids start over
        // at 1, which the checks on again.id rely on.
        site.reset();
        ana = site.addUser(u"ana"_s, u"ana@example.test"_s);
        token = site.issueTokens(ana).first;
        site.command(u"firstSaves"_s, {{u"mode"_s, mode}});
        resetAfterApplying(u"save_design.php"_s);
        EXPECT_EQ(outcomeOf(api().save(newDesign(u"Écrire"_s))), brokenBeforeReply);
        site.command(u"clearFaults"_s);
        // The same client UUID as in the lost save, as when the application tries again.
        const SiteDesignSummary again = runTask(api().save(newDesign(u"Écrire"_s)));
        const qsizetype designs = site.command(u"designs"_s).toArray().size();
        if (mode == u"dedup"_s) {
            EXPECT_EQ(designs, 1);
            EXPECT_EQ(again.id, 1);
        } else {
            // The worse service: every attempt that reached it made a design of its own.
            EXPECT_GE(designs, 2);
            // Ids are handed out in sequence, so the newest design's id equals their number: with
            // three broken attempts and this save there would be four designs, and the id would be
            // 4.
            EXPECT_EQ(again.id, designs);
        }
        EXPECT_EQ(again.revision, 1);
    }
}

TEST_F(SiteSyncAPITest, CancellingWhileTheReplyArrivesEndsSilentlyWithoutReporting)
{
    auto reported = std::make_shared<int>(0);
    for (const QString &kind : {u"ok"_s, u"unauthorized"_s}) {
        SCOPED_TRACE(kind.toStdString());
        CancelToken stop;
        NetworkSession cancellable = session;
        // The session holds only a pointer, so `stop` is declared first and outlives the session
        // and the client.
        cancellable.cancel = &stop;
        const SiteSyncAPI stoppable(
            api().baseURL(), cancellable,
            [this]() -> QCoro::Task<QString> { co_return QString(token); },
            [reported](QString) -> QCoro::Task<void> {
                ++*reported;
                co_return;
            });
        // In the second turn the service would refuse the token. The cancellation must win over
        // that, so the refusal is neither returned nor reported.
        if (kind == u"unauthorized"_s)
            site.advance(901);
        // The reply is held back for 300 ms and the cancellation comes after 50, so the request is
        // under way but unanswered when it is stopped.
        site.fault(u"me.php"_s, {{u"kind"_s, u"delay"_s}, {u"ms"_s, 300}});
        QTimer::singleShot(50, &stop, &CancelToken::cancel);
        EXPECT_EQ(outcomeOf(stoppable.user()), u"cancelled"_s);
    }
    EXPECT_EQ(*reported, 0);
}

// Replies the service should never send; each is refused whole.
TEST_F(SiteSyncAPITest, InconsistentRepliesAreInvalid)
{
    const qint64 first = saved(u"Un"_s);
    const qint64 second = saved(u"Deux"_s, QUuid::createUuid());
    // Lets the double produce its real reply and then overwrites fields by dotted path, so the
    // named field is the only thing wrong with it.
    const auto patch = [this](const QString &endpoint, JSONObject set) {
        site.fault(endpoint, {{u"kind"_s, u"patch"_s}, {u"set"_s, std::move(set)}});
    };
    // 201 participants, one more than the client accepts; the end of the test removes one and the
    // rest pass.
    JSONArray crowd;
    for (int i = 0; i < 201; ++i)
        crowd.append(JSONObject{
            {u"userId"_s, i + 10}, {u"username"_s, u"u"_s}, {u"clientId"_s, QString::number(i)}});

    // The order of the cases matters. Only the replies are altered, so the saves really happen:
    // the first update takes the design from revision 1 to 2, the second to 3, and the deletion
    // further down therefore names 3.
    const std::function<QString()> cases[] = {
        [&] {
            // As a double this literal becomes 9007199254740992, so the case shows that 2^53
            // itself is already refused.
            patch(u"me.php"_s, {{u"user.id"_s, 9007199254740993.0}});
            return outcomeOf(api().user());
        },
        [&] {
            // Gives the second row the id of the first: a listing that names a design twice is
            // refused as a whole.
            patch(u"list_designs.php"_s, {{u"items.1.id"_s, first}});
            return outcomeOf(api().listWithFolders());
        },
        [&] {
            patch(u"list_designs.php"_s, {{u"items.1.revision"_s, 0}});
            return outcomeOf(api().listWithFolders());
        },
        [&] {
            patch(u"get_design.php"_s, {{u"design.id"_s, second}});
            return outcomeOf(api().download(first));
        },
        [&] {
            patch(u"get_design.php"_s, {{u"design.revision"_s, 0}});
            return outcomeOf(api().download(first));
        },
        [&] {
            patch(u"get_design.php"_s, {{u"design.document"_s, u"<p>"_s}});
            return outcomeOf(api().download(first));
        },
        // The revision must move forward: an update answered with the revision it was based on.
        [&] {
            patch(u"save_design.php"_s, {{u"design.revision"_s, 1}});
            return outcomeOf(api().save(update(first, 1, u"Un bis"_s)));
        },
        [&] {
            patch(u"save_design.php"_s, {{u"design.id"_s, second}});
            return outcomeOf(api().save(update(first, 2, u"Un ter"_s)));
        },
        [&] {
            patch(u"save_design.php"_s, {{u"design.revision"_s, 0}});
            return outcomeOf(api().save(newDesign(u"Trois"_s, QUuid::createUuid())));
        },
        [&] {
            patch(u"presence.php"_s, {{u"presence.participants"_s, crowd}});
            return outcomeOf(api().presence({first, windowID, {}, {}}));
        },
        [&] {
            patch(u"presence.php"_s, {{u"presence.revision"_s, 0}});
            return outcomeOf(api().presence({first, windowID, {}, {}}));
        },
        [&] {
            // The first member is the owner, so this leaves a sharing without one.
            patch(u"collaborators.php"_s, {{u"sharing.members.0.role"_s, u"editor"_s}});
            return outcomeOf(api().sharing(first));
        },
        [&] {
            patch(u"collaborators.php"_s, {{u"sharing.designId"_s, second}});
            return outcomeOf(api().sharing(first));
        },
        [&] {
            // Roles are matched exactly, capitals included.
            patch(u"collaborators.php"_s, {{u"sharing.members.0.role"_s, u"Owner"_s}});
            return outcomeOf(api().sharing(first));
        },
        [&] {
            patch(u"delete_design.php"_s, {{u"deleted.id"_s, second}});
            return outcomeOf(api().deleteDesign(first, 3));
        },
        [&] {
            // The status still says 200; a reply that denies its own success must not pass as a
            // folder made.
            patch(u"organize_designs.php"_s, {{u"success"_s, false}});
            SiteOrganizationRequest folder = organization(u"create_folder"_s);
            folder.name = u"A"_s;
            folder.color = u"teal"_s;
            return outcomeOf(api().organize(folder));
        },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i](), u"invalidResponse"_s) << "case " << i;

    // At the limit the same replies pass.
    crowd.removeAt(0);
    // Uses the second design, since the first was really deleted by one of the cases above.
    patch(u"presence.php"_s, {{u"presence.participants"_s, crowd}});
    EXPECT_EQ(runTask(api().presence({second, windowID, {}, {}})).participants.size(), 200);
}

TEST_F(SiteSyncAPITest, ListingFoldersMayBeAbsentAndTheListingMayLag)
{
    site.command(u"omitFolders"_s, {{u"on"_s, true}});
    const SiteListPayload empty = runTask(api().listWithFolders());
    EXPECT_TRUE(empty.items.isEmpty());
    // Absent folders are kept apart from an empty list, so a caller can tell "not told" from
    // "there are none".
    EXPECT_EQ(empty.folders, std::nullopt);
    site.command(u"omitFolders"_s, {{u"on"_s, false}});

    site.command(u"lagListing"_s, {{u"on"_s, true}});
    const qint64 id = saved(u"Écrire"_s);
    // The design is missing from the listing and yet can be downloaded: absence from a listing
    // does not prove that a design was deleted.
    EXPECT_TRUE(runTask(api().listWithFolders()).items.isEmpty());
    EXPECT_EQ(runTask(api().download(id)).revision, 1);
    site.command(u"lagListing"_s, {{u"on"_s, false}});
    EXPECT_EQ(runTask(api().listWithFolders()).items.size(), 1);
}

TEST_F(SiteSyncAPITest, CompetingEditMakesTheNextUpdateAConflict)
{
    const qint64 id = saved(u"Écrire"_s);
    // The double makes an edit of its own when the save arrives, so revision 1 is out of date by
    // the time it is compared.
    site.fault(u"save_design.php"_s,
               {{u"kind"_s, u"competingEdit"_s}, {u"design"_s, id}, {u"title"_s, u"Ailleurs"_s}});
    EXPECT_EQ(outcomeOf(api().save(update(id, 1, u"Ici"_s))), u"conflict"_s);
    const SiteDesign now = runTask(api().download(id));
    EXPECT_EQ(now.revision, 2);
    EXPECT_EQ(now.title, u"Ailleurs"_s);
    // Based on the revision just downloaded, the same edit is accepted and becomes revision 3.
    EXPECT_EQ(runTask(api().save(update(id, 2, u"Ici"_s))).revision, 3);
}

TEST_F(SiteSyncAPITest, SharingGivesRolesThatTheServiceEnforces)
{
    const qint64 bea = site.addUser(u"bea"_s, u"bea@example.test"_s);
    const SiteSyncAPI owner = api();
    // api() takes the token as it stands at the call, so changing the field between calls gives
    // one client for each account. It is set back to the owner's afterwards because saved() builds
    // its client from it.
    token = site.issueTokens(bea).first;
    const SiteSyncAPI member = api();

    token = site.issueTokens(ana).first;
    const qint64 id = saved(u"Écrire"_s);
    EXPECT_EQ(outcomeOf(owner.share(id, u"nobody@example.test"_s, SiteShareRole::editor)),
              u"rejected:Aucun compte vérifié ne correspond à cette adresse."_s);
    // The address is written in capitals but finds the account, and the member comes back with the
    // address in the account's own spelling.
    const SiteSharing shared =
        runTask(owner.share(id, u"BEA@example.test"_s, SiteShareRole::editor));
    ASSERT_EQ(shared.members.size(), 2);
    EXPECT_EQ(shared.members[0].role, u"owner"_s);
    EXPECT_EQ(shared.members[1], (SiteMember{bea, u"bea"_s, u"editor"_s, u"bea@example.test"_s}));
    EXPECT_TRUE(shared.canManage);
    EXPECT_EQ(bodyOf(requestsTo(u"share_design.php"_s).last()).keys(),
              (QStringList{u"design_id"_s, u"email"_s, u"role"_s}));

    EXPECT_EQ(runTask(member.save(update(id, 1, u"Par Béa"_s))).revision, 2);
    EXPECT_FALSE(runTask(member.sharing(id)).canManage);
    // An editor may change the design but not the roles, not even by confirming its own.
    EXPECT_EQ(outcomeOf(member.setRole(id, bea, SiteShareRole::editor)), u"forbidden"_s);

    EXPECT_EQ(runTask(owner.setRole(id, bea, SiteShareRole::viewer)).members[1].role, u"viewer"_s);
    // The member's existing client sees the new role at its next request, and the two refusals
    // below show that it is enforced by the service.
    EXPECT_EQ(runTask(member.download(id)).role, u"viewer"_s);
    EXPECT_EQ(outcomeOf(member.save(update(id, 2, u"Encore"_s))), u"forbidden"_s);
    EXPECT_EQ(outcomeOf(member.deleteDesign(id, 2)), u"forbidden"_s);

    // Leaving a share returns no sharing; the owner's removal returns what is left.
    EXPECT_EQ(runTask(member.unshare(id, bea)), std::nullopt);
    // After leaving, the design is "missing" rather than "forbidden", the same answer as for one
    // that does not exist.
    EXPECT_EQ(outcomeOf(member.download(id)), u"missing"_s);
    runTask(owner.share(id, u"bea@example.test"_s, SiteShareRole::viewer));
    const std::optional<SiteSharing> left = runTask(owner.unshare(id, bea));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->members.size(), 1);
    EXPECT_EQ(outcomeOf(owner.unshare(id, bea)), u"missing"_s);
    // Since leaving a share yields no sharing, a bare {"success":false} could be mistaken for it;
    // it has to fail instead.
    site.fault(
        u"unshare_design.php"_s,
        {{u"kind"_s, u"reply"_s}, {u"status"_s, 200}, {u"body"_s, u"{\"success\":false}"_s}});
    EXPECT_EQ(outcomeOf(owner.unshare(id, bea)), u"invalidResponse"_s);
}

TEST_F(SiteSyncAPITest, PresenceListsTheOtherClientsUntilTheyLeaveOrFallSilent)
{
    const qint64 bea = site.addUser(u"bea"_s, u"bea@example.test"_s);
    const qint64 id = site.createDesign(ana, u"Écrire"_s, document(u"Écrire"_s),
                                        {{QString::number(bea), u"editor"_s}});
    const QString beaWindow = u"1b6c1d2e-3f40-4a5b-8c6d-7e8f9a0b1c2d"_s;
    site.command(u"addPresence"_s, {{u"design"_s, id},
                                    {u"user"_s, bea},
                                    {u"clientId"_s, beaWindow},
                                    {u"focus"_s, u"moment:m1:title"_s}});
    // A window id in capitals is accepted as a UUID. The asking window itself is not among the
    // participants.
    const SitePresence seen =
        runTask(api().presence({id, windowID.toUpper(), u"scenario::title"_s, std::nullopt}));
    EXPECT_EQ(seen.revision, 1);
    EXPECT_TRUE(seen.shared);
    EXPECT_EQ(seen.participants,
              (QList<SiteParticipant>{{bea, u"bea"_s, beaWindow, u"moment:m1:title"_s}}));
    // An unset `leave` is omitted from the body, not sent as null or false.
    EXPECT_EQ(bodyOf(requestsTo(u"presence.php"_s).last()).keys(),
              (QStringList{u"client_id"_s, u"design_id"_s, u"focus"_s}));

    // The other window sends no sign of life meanwhile, and 31 seconds of silence on the double's
    // clock are enough to drop it.
    site.advance(31);
    EXPECT_TRUE(runTask(api().presence({id, windowID, {}, {}})).participants.isEmpty());
    runTask(api().presence({id, windowID, {}, true}));
    EXPECT_EQ(bodyOf(requestsTo(u"presence.php"_s).last()).value(u"leave"_s), JSONValue(true));
    // Only one design exists, so the next id belongs to none.
    EXPECT_EQ(outcomeOf(api().presence({id + 1, windowID, {}, {}})), u"missing"_s);
}

TEST_F(SiteSyncAPITest, OrganizationFoldersAndPlacesRoundTrip)
{
    const qint64 id = saved(u"Écrire"_s);
    SiteOrganizationRequest create = organization(u"create_folder"_s);
    create.name = u"Cycle 3"_s;
    create.color = u"teal"_s;
    create.autoNumber = true;
    const SiteOrganizationResponse made = runTask(api().organize(create));
    ASSERT_TRUE(made.folder);
    EXPECT_EQ(made.folder->name, u"Cycle 3"_s);
    // The name is already taken by the first folder, so with autoNumber set the service adds a
    // number: "Cycle 3" becomes "Cycle 3 2".
    EXPECT_EQ(runTask(api().organize(create)).folder->name, u"Cycle 3 2"_s);

    SiteOrganizationRequest place = organization(u"set_organization"_s);
    place.designId = id;
    place.folderId = made.folder->id;
    // Needed because an empty folderId is ambiguous. With this set, the reset further down is sent
    // as an explicit null and takes the design out of its folder.
    place.includeFolderId = true;
    place.favorite = true;
    place.tags = QStringList{u"oral"_s};
    const SiteOrganizationResponse placed = runTask(api().organize(place));
    EXPECT_EQ(placed.organization,
              (SiteRemoteOrganization{id, made.folder->id, true, QStringList{u"oral"_s}}));
    const SiteListPayload listed = runTask(api().listWithFolders());
    EXPECT_EQ(listed.items[0].folderId, made.folder->id);
    EXPECT_EQ(listed.folders->size(), 2);

    place.folderId.reset();
    runTask(api().organize(place));
    EXPECT_EQ(bodyOf(requestsTo(u"organize_designs.php"_s).last()).value(u"folderId"_s),
              JSONValue(nullptr));
    EXPECT_EQ(runTask(api().listWithFolders()).items[0].folderId, std::nullopt);
}

TEST(SiteSyncAPIOrigin, BaseMustBeHttpsWithAHostAndNothingElse)
{
    // Each base breaks one rule: plain http, no host, a user and password, a query, a fragment,
    // and a scheme without a network. The constructor refuses them, so no server is needed.
    for (const QString &base :
         {u"http://127.0.0.1:1/api/v1"_s, u"https:///api/v1"_s, u"https://u:p@h.test/api/v1"_s,
          u"https://h.test/api/v1?x=1"_s, u"https://h.test/api/v1#f"_s, u"file:///api/v1"_s}) {
        EXPECT_EQ(outcome([&] {
                      SiteSyncAPI(QUrl(base), NetworkSession{},
                                  []() -> QCoro::Task<QString> { co_return QString(); });
                  }),
                  u"invalidResponse"_s)
            << base.toStdString();
    }
}

} // namespace

namespace {

// The public search is served without an account; the later search client reads it.
TEST_F(SiteSyncAPITest, DoublePublicSearchPagesThroughPublishedDesigns)
{
    // Fourteen designs are made and number 3 is kept private, which leaves the 13 that the search
    // may count.
    for (int i = 0; i < 14; ++i)
        site.command(u"createDesign"_s, {{u"owner"_s, ana},
                                         {u"title"_s, QString(u"Écrire n°"_s + QString::number(i))},
                                         {u"public"_s, i != 3}});
    // The request is built by hand, with no Authorization header, and reads at most 1 MiB. The
    // text is escaped so that an accented letter travels as its UTF-8 bytes.
    const auto search = [this](const QString &text, int offset) {
        QUrl url = site.issuer();
        url.setPath(u"/search_public_designs.php"_s);
        url.setQuery(u"q="_s + QString::fromLatin1(QUrl::toPercentEncoding(text)) + u"&offset="_s +
                     QString::number(offset));
        HttpRequest request;
        request.request.setUrl(url);
        return JSONValue::parse(runTask(BoundedResponse::data(request, session, 1 << 20)).data)
            .toObject();
    };
    const JSONObject first = search(u"écrire"_s, 0);
    // The count covers all pages while the results hold one page of at most 12, so offset 12
    // leaves a single design. The lower-case query also finds titles that begin with a capital É.
    EXPECT_EQ(first.value(u"count"_s), JSONValue(13));
    EXPECT_EQ(first.value(u"results"_s).toArray().size(), 12);
    const JSONObject hit = first.value(u"results"_s).toArray().at(0).toObject();
    EXPECT_EQ(hit.value(u"meta"_s).toObject().value(u"title"_s), JSONValue(u"Écrire n°0"_s));
    EXPECT_EQ(search(u"écrire"_s, 12).value(u"results"_s).toArray().size(), 1);
    EXPECT_EQ(search(u"lire"_s, 0).value(u"count"_s), JSONValue(0));
}

} // namespace
