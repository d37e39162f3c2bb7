/*
 * Checks version ordering and feed parsing as plain functions, then whole update checks over real
 * TLS against a server in the same process. LocalFeed makes its own certificate and sends whatever
 * response the test has set, and check() starts the updater and runs the event loop until a result
 * arrives. Server and updater share that loop, so nothing may block between the request and the
 * answer. The network tests need the openssl command; without it LocalFeed never listens and
 * ready() is false.
 */
#include "welcome/AppUpdater.h"

#include "model/L10n.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// A local https feed: a throw-away self-signed certificate for 127.0.0.1, made per run, and one
// canned response per request.
class LocalFeed
{
public:
    LocalFeed()
    {
        const QString key = m_dir.filePath(u"key.pem"_s);
        const QString cert = m_dir.filePath(u"cert.pem"_s);
        QProcess openssl;
        // The key is written without a passphrase so that it can be loaded unattended. The address
        // is also given as a subject alternative name, because the client checks the certificate
        // against the IP address in the URL.
        openssl.start(u"openssl"_s,
                      {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s,
                       key, u"-out"_s, cert, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=127.0.0.1"_s,
                       u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s});
        // Leaving here skips listen(), which is how a missing or failing openssl shows up in
        // ready().
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return;
        QFile keyFile(key), certFile(cert);
        keyFile.open(QIODevice::ReadOnly);
        certFile.open(QIODevice::ReadOnly);
        m_certificate = QSslCertificate(certFile.readAll());
        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(m_certificate);
        server.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        m_server.setSslConfiguration(server);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request.append(socket->readAll());
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    // Counted before the response is looked at, so a request that gets no answer
                    // counts too.
                    ++requests;
                    if (response.isEmpty())
                        return; // a server that never answers
                    socket->write(response);
                    socket->flush();
                    // Closing comes after the pending bytes are written, and it marks the end of
                    // the body for a response without a Content-Length.
                    socket->disconnectFromHost();
                });
            }
        });
        // No port is named, so the system picks a free one and url() has to ask the server for it.
        m_server.listen(QHostAddress::LocalHost);
    }

    bool ready() const { return m_server.isListening() && !m_certificate.isNull(); }
    QUrl url() const
    {
        return QUrl(u"https://127.0.0.1:%1/feed.json"_s.arg(m_server.serverPort()));
    }
    QSslConfiguration clientConfiguration() const
    {
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        // Replaces the whole list of authorities, so a client with this configuration accepts the
        // feed's certificate and does not consult the system's.
        client.setCaCertificates({m_certificate});
        return client;
    }

    static QByteArray ok(const QByteArray &body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    // Read when a request comes in, so one server can serve a series of cases by changing it
    // between checks. Left empty, it makes the server stay silent.
    QByteArray response;
    int requests = 0;

private:
    QTemporaryDir m_dir;
    QSslCertificate m_certificate;
    QSslServer m_server;
    QByteArray m_request;
};

// Listens before starting the check, so that a result delivered at once is not missed. The result
// is empty if the wait ended without one. The context object ends the connection on return, since
// the lambda refers to a local variable.
std::optional<UpdateCheck> check(AppUpdater &updater)
{
    std::optional<UpdateCheck> result;
    QObject context;
    QObject::connect(&updater, &AppUpdater::finished, &context,
                     [&](const UpdateCheck &value) { result = value; });
    updater.checkForUpdates();
    test::waitUntil([&] { return result.has_value(); });
    return result;
}

} // namespace

TEST(UpdateFeeds, VersionsCompareByNumbers)
{
    struct Case
    {
        const char16_t *a, *b;
        int expected;
    };
    // Parts compare as numbers, so 0.10 is above 0.9 although it sorts lower as text, and a
    // missing part counts as zero, which makes 1.0 equal to 1.
    const Case cases[] = {
        {u"0.10", u"0.9", 1}, {u"1.0", u"1", 0},       {u"1.0.1", u"1.0", 1},
        {u"2", u"10", -1},    {u"0.1.0", u"0.1.0", 0}, {u"1.2.3.4", u"1.2.3.5", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.a).toStdString());
        EXPECT_EQ(UpdateFeeds::compareVersions(QString::fromUtf16(c.a), QString::fromUtf16(c.b)),
                  c.expected);
    }
}

TEST(UpdateFeeds, VersionOrderAgreesWithNumericTuples)
{
    // Seeded: versions written by the feed and read back as parts must order like numbers.
    std::mt19937 random(20261226);
    // Yields one to four parts from 0 to 11; the values 10 and 11 matter because text order would
    // place them before 2.
    auto version = [&] {
        std::vector<int> parts(1 + random() % 4);
        for (int &part : parts)
            part = int(random() % 12);
        QStringList texts;
        for (int part : parts)
            texts.append(QString::number(part));
        return std::pair{texts.join(u'.'), parts};
    };
    for (int i = 0; i < 500; ++i) {
        auto [a, x] = version();
        auto [b, y] = version();
        SCOPED_TRACE(a.toStdString() + " vs " + b.toStdString());
        // Padding with zeros makes the vectors follow the rule for missing parts: unpadded, {1}
        // would sort before {1, 0}, while the versions 1 and 1.0 are equal.
        x.resize(4, 0);
        y.resize(4, 0);
        const int expected = x < y ? -1 : (y < x ? 1 : 0);
        EXPECT_EQ(UpdateFeeds::compareVersions(a, b), expected);
        // Swapping the arguments must flip the sign, and equal versions stay at 0.
        EXPECT_EQ(UpdateFeeds::compareVersions(b, a), -expected);
        const QByteArray feed = "{\"version\": \"" + a.toUtf8() + "\"}";
        ASSERT_TRUE(UpdateFeeds::parse(feed).has_value());
        EXPECT_EQ(UpdateFeeds::parse(feed)->version, a);
    }
}

TEST(UpdateFeeds, ParseKeepsOnlyWellFormedFeedsAndHttpsPages)
{
    EXPECT_EQ(UpdateFeeds::parse(R"({"version": "1.2.0", "page": "https://lumetra.eu/get"})"),
              (UpdateFeed{u"1.2.0"_s, QUrl(u"https://lumetra.eu/get"_s)}));
    // A page that is not https is dropped, but the feed and its version are kept.
    EXPECT_EQ(UpdateFeeds::parse(R"({"version": "1.2.0", "page": "http://lumetra.eu/get"})"),
              (UpdateFeed{u"1.2.0"_s, QUrl()}));
    // The x delimiter is needed because the text contains a closing parenthesis followed by a
    // quote, which would end a plain raw string early.
    EXPECT_EQ(UpdateFeeds::parse(R"x({"version": "1.2", "page": "javascript:alert(1)"})x"),
              (UpdateFeed{u"1.2"_s, QUrl()}));
    // Here the whole feed is refused: a version that is a number, one with letters or a path in
    // it, and an object that is never closed.
    for (const char *bad : {"", "[]", "{}", R"({"version": 2})", R"({"version": "1.2-beta"})",
                            R"({"version": "../1"})", "{\"version\": \"1.0\""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(UpdateFeeds::parse(QByteArray(bad)), std::nullopt);
    }
}

TEST(AppUpdater, CannotCheckWithoutAnHttpsFeed)
{
    // The last address has the right scheme but no host, so https alone is not enough.
    for (const QString &feed :
         {QString(), u"http://lumetra.eu/feed.json"_s, u"file:///tmp/f"_s, u"https:///nohost"_s}) {
        SCOPED_TRACE(feed.toStdString());
        AppUpdater updater{QUrl(feed), u"0.1.0"_s};
        EXPECT_FALSE(updater.canCheckForUpdates());
        bool finished = false;
        QObject::connect(&updater, &AppUpdater::finished, [&] { finished = true; });
        updater.checkForUpdates();
        // Gives a queued signal the chance to arrive; otherwise the check below could pass merely
        // because it came too early.
        QCoreApplication::processEvents();
        EXPECT_FALSE(finished);
    }
    // The build of the tests sets no feed.
    EXPECT_FALSE(AppUpdater().canCheckForUpdates());
}

// One updater goes through all the cases in turn, which also shows that a failed check does not
// stop the next one.
TEST(AppUpdater, ReadsALocalFeed)
{
    LocalFeed feed;
    ASSERT_TRUE(feed.ready()) << "openssl could not make a test certificate";
    AppUpdater updater{feed.url(), u"0.1.0"_s};
    updater.setSslConfiguration(feed.clientConfiguration());
    ASSERT_TRUE(updater.canCheckForUpdates());

    struct Case
    {
        const char *name;
        QByteArray response;
        UpdateCheck::Outcome outcome;
        QString version;
    };
    // Spaces after a JSON value are still valid JSON, so the cases that append this padding must
    // fail for their size and not for their syntax. Their version 9.0 would count as newer if it
    // were accepted.
    const QByteArray huge(AppUpdater::maxFeedBytes + 10, ' ');
    // An up-to-date result still carries the version of the feed, even a lower one such as 0.0.9,
    // while a failure leaves it empty. The two oversized cases differ in when the size is known:
    // from the header, or only from the bytes received.
    const Case cases[] = {
        {"newer", LocalFeed::ok(R"({"version": "0.2.0", "page": "https://lumetra.eu/"})"),
         UpdateCheck::Outcome::available, u"0.2.0"_s},
        {"same", LocalFeed::ok(R"({"version": "0.1.0"})"), UpdateCheck::Outcome::upToDate,
         u"0.1.0"_s},
        {"older", LocalFeed::ok(R"({"version": "0.0.9"})"), UpdateCheck::Outcome::upToDate,
         u"0.0.9"_s},
        {"unreadable", LocalFeed::ok("<html>"), UpdateCheck::Outcome::failed, {}},
        {"server error",
         "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
         UpdateCheck::Outcome::failed,
         {}},
        {"redirect",
         "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/feed.json\r\n"
         "Content-Length: 0\r\nConnection: close\r\n\r\n",
         UpdateCheck::Outcome::failed,
         {}},
        {"announced too large",
         LocalFeed::ok(R"({"version": "9.0"})" + huge),
         UpdateCheck::Outcome::failed,
         {}},
        {"too large without length",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"version\": \"9.0\"}" + huge,
         UpdateCheck::Outcome::failed,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        feed.response = c.response;
        const int before = feed.requests;
        bool sawBusy = false;
        // Lives for one case, so its connection ends before the flag it refers to goes out of
        // scope and connections do not pile up on the shared updater.
        QObject context;
        // The flag stays set once a change to "cannot check" is seen, because the later change
        // back would otherwise hide it.
        QObject::connect(&updater, &AppUpdater::canCheckForUpdatesChanged, &context,
                         [&](bool canCheck) { sawBusy = sawBusy || !canCheck; });
        const std::optional<UpdateCheck> result = check(updater);
        ASSERT_TRUE(result.has_value());
        // One check makes one request to this server, with no second try after a failure.
        EXPECT_EQ(feed.requests, before + 1);
        EXPECT_EQ(result->outcome, c.outcome) << result->message.toStdString();
        EXPECT_EQ(result->feed.version, c.version);
        EXPECT_FALSE(result->message.isEmpty());
        EXPECT_TRUE(sawBusy);
        EXPECT_TRUE(updater.canCheckForUpdates());
    }
}

// The updater is not given the feed's certificate as an authority, so the connection must be
// refused. The response offers a newer version, which would be reported as available if the
// certificate were accepted.
TEST(AppUpdater, RefusesAnUntrustedCertificate)
{
    LocalFeed feed;
    ASSERT_TRUE(feed.ready());
    feed.response = LocalFeed::ok(R"({"version": "9.0"})");
    AppUpdater updater{feed.url(), u"0.1.0"_s};
    const std::optional<UpdateCheck> result = check(updater);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, UpdateCheck::Outcome::failed);
}

// The response stays empty, so the request is received and never answered. The client
// configuration is still set, because otherwise the check would fail on the certificate before
// reaching the timeout.
TEST(AppUpdater, GivesUpOnAFeedThatNeverAnswers)
{
    LocalFeed feed;
    ASSERT_TRUE(feed.ready());
    AppUpdater updater{feed.url(), u"0.1.0"_s};
    updater.setSslConfiguration(feed.clientConfiguration());
    updater.setTimeout(300);
    const std::optional<UpdateCheck> result = check(updater);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, UpdateCheck::Outcome::failed);
    // The outcome alone would not tell a timeout from other failures, so the message is compared
    // too, through the same translation call to hold in whichever language is active.
    EXPECT_EQ(result->message, L10n::tr(u"Le serveur de mises à jour ne répond pas."_s));
    EXPECT_TRUE(updater.canCheckForUpdates());
}
