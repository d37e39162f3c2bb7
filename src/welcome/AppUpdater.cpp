/*
 * Fetches a small JSON feed over https, compares its version with the running one and reports the
 * result through one signal. checkForUpdates starts a request and closes the door to a second one;
 * size limits and a timer may abort it, and replyFinished then sorts the result into a message.
 * The flags, the body and the current reply describe one check at a time, so they are reset before
 * each request.
 */
#include "welcome/AppUpdater.h"

#include "model/JSONValue.h"
#include "model/L10n.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// One to four numbers separated by dots: "1.2.10" passes, "1.2-beta" does not. Nine digits at most
// per number keep toLongLong in compareVersions within range.
bool isVersion(const QString &text)
{
    static const QRegularExpression pattern(u"^\\d{1,9}(\\.\\d{1,9}){0,3}$"_s);
    return pattern.match(text).hasMatch();
}

} // namespace

std::optional<UpdateFeed> UpdateFeeds::parse(QByteArrayView bytes)
{
    JSONValue root;
    try {
        root = JSONValue::parse(bytes);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    const JSONObject *object = root.object();
    const JSONValue *version = object ? object->find(u"version"_s) : nullptr;
    // The version is the one required field: without a valid one the whole feed is refused, while
    // an unsuitable page below is merely left out.
    if (!version || !version->isString() || !isVersion(*version->string()))
        return std::nullopt;
    UpdateFeed feed{*version->string(), {}};
    if (const JSONValue *page = object->find(u"page"_s); page && page->isString()) {
        const QUrl url(*page->string(), QUrl::StrictMode);
        if (url.isValid() && url.scheme() == u"https"_s && !url.host().isEmpty())
            feed.page = url;
    }
    return feed;
}

// Compares number by number, so "1.10" is above "1.9". A missing part counts as 0, which makes
// "1.2" equal to "1.2.0"; a part that is not a number reads as 0 too.
int UpdateFeeds::compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qlonglong x = i < left.size() ? left[i].toLongLong() : 0;
        const qlonglong y = i < right.size() ? right[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// m_canCheck is initialised from m_usable, so m_usable has to be declared before it in the class.
// A feed without https or a host leaves both false, and checkForUpdates then does nothing.
AppUpdater::AppUpdater(const QUrl &feed, const QString &currentVersion, QObject *parent)
    : QObject(parent)
    , m_feed(feed)
    , m_currentVersion(currentVersion)
    , m_usable(feed.isValid() && feed.scheme() == u"https"_s && !feed.host().isEmpty())
    , m_canCheck(m_usable)
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMilliseconds);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        if (m_reply) {
            // Set before abort(), which makes the reply emit finished: replyFinished reads the
            // flag to choose its message.
            m_timedOut = true;
            m_reply->abort();
        }
    });
}

AppUpdater::AppUpdater(QObject *parent)
    : AppUpdater(QUrl(QStringLiteral(LUMETRA_UPDATE_FEED)), QStringLiteral(LUMETRA_VERSION), parent)
{
}

AppUpdater::~AppUpdater()
{
    if (m_reply)
        m_reply->abort();
}

void AppUpdater::setSslConfiguration(const QSslConfiguration &configuration)
{
    m_ssl = configuration;
}

void AppUpdater::setCanCheck(bool canCheck)
{
    if (m_canCheck == canCheck)
        return;
    m_canCheck = canCheck;
    emit canCheckForUpdatesChanged(canCheck);
}

void AppUpdater::checkForUpdates()
{
    if (!m_canCheck)
        return;
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        // A redirect then ends as a reply with its own 3xx status, which replyFinished rejects.
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    QNetworkRequest request(m_feed);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (m_ssl)
        request.setSslConfiguration(*m_ssl);
    m_body.clear();
    m_tooLarge = false;
    m_timedOut = false;
    setCanCheck(false);
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    // An announced length over the limit ends the check before the body is read. A length that is
    // absent or understated is caught while reading.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxFeedBytes) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (m_tooLarge)
            return;
        // Reads up to one byte past the limit, so that a body of exactly maxFeedBytes is accepted
        // and one more byte marks it as too large.
        m_body.append(reply->read(maxFeedBytes + 1 - m_body.size()));
        if (m_body.size() > maxFeedBytes) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &AppUpdater::replyFinished);
    // Started once per check and not prolonged by incoming data, so it bounds the whole exchange.
    m_timeout.start();
}

void AppUpdater::replyFinished()
{
    m_timeout.stop();
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // The reply is still emitting its signal and is read further down, so it is deleted later,
    // from the event loop.
    reply->deleteLater();
    m_reply = nullptr;
    // Picks up what no readyRead has delivered yet, under the same limit.
    if (!m_tooLarge && reply->error() == QNetworkReply::NoError)
        m_body.append(reply->read(maxFeedBytes + 1 - m_body.size()));

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    UpdateCheck check;
    // Aborting also leaves an error on the reply, so the size and the timeout are tested before
    // the general network error, which would otherwise hide them.
    if (m_tooLarge || m_body.size() > maxFeedBytes) {
        check.message = L10n::tr(u"La réponse du serveur de mises à jour est trop volumineuse."_s);
    } else if (m_timedOut) {
        check.message = L10n::tr(u"Le serveur de mises à jour ne répond pas."_s);
    } else if (reply->error() != QNetworkReply::NoError || status != 200) {
        // Redirects are refused too: the feed must answer at its own https address.
        check.message = L10n::tr(u"Impossible de joindre le serveur de mises à jour."_s);
    } else if (const std::optional<UpdateFeed> feed = UpdateFeeds::parse(m_body)) {
        check.feed = *feed;
        if (UpdateFeeds::compareVersions(feed->version, m_currentVersion) > 0) {
            check.outcome = UpdateCheck::Outcome::available;
            check.message = L10n::fmt(u"Lumetra %@ est disponible (vous avez la version %@)."_s,
                                      feed->version, m_currentVersion);
        } else {
            check.outcome = UpdateCheck::Outcome::upToDate;
            check.message =
                L10n::fmt(u"Lumetra %@ est la version la plus récente."_s, m_currentVersion);
        }
    } else {
        check.message = L10n::tr(u"La réponse du serveur de mises à jour est illisible."_s);
    }
    // Cleared before finish(), whose signals may lead a slot to start another check with this same
    // buffer.
    m_body.clear();
    finish(std::move(check));
}

void AppUpdater::finish(UpdateCheck check)
{
    // Checking is allowed again before finished is emitted, so that a slot can retry at once.
    setCanCheck(m_usable);
    emit finished(check);
}

} // namespace lumetra
