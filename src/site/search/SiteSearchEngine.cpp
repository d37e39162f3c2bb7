/*
 * Answers two kinds of search: page hits come as JSON text from the page index, shared scenarios
 * from one HTTP request to the site. Either way an unusable reply ends in SiteSearchFailure, and a
 * usable one goes to the matching fromJSON, which cuts the fields to their bounds. No result is
 * kept between calls, so the caller has to track the query and the offset.
 */
#include "site/search/SiteSearchEngine.h"

#include "model/L10n.h"
#include "platform/BoundedResponse.h"
#include "platform/CancelToken.h"
#include "platform/OffThread.h"

#include <QNetworkRequest>
#include <QUrlQuery>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The media type alone: "application/json" or a "+json" type, whatever its parameters.
bool isJSON(const QByteArray &contentType)
{
    // An empty header still splits into one empty piece, so first() has an element and the answer
    // is false. "Application/JSON; charset=utf-8" becomes "application/json", and
    // "application/problem+json" passes by its suffix.
    const QByteArray media = contentType.split(';').first().trimmed().toLower();
    return media == "application/json" || media.endsWith("+json");
}

} // namespace

SiteSearchFailure::SiteSearchFailure()
    : UserError(L10n::tr(u"La recherche du site est indisponible pour le moment."_s))
{
}

SiteSearchEngine::SiteSearchEngine(QUrl site, NetworkSession session, SiteSearchPageIndex *index)
    : m_site(std::move(site))
    , m_session(std::move(session))
    , m_index(index)
{
}

QCoro::Task<SiteSearchPageBatch> SiteSearchEngine::pages(QString query, int offset)
{
    if (!m_index)
        throw SiteSearchFailure();
    // The size test comes before the conversion to UTF-8 and the parsing, so an oversized batch
    // costs neither. It counts UTF-16 units, as the bound does.
    const std::optional<QString> text = co_await m_index->search(query, offset, pageSize);
    if (!text || text->size() > SiteSearchBounds::batchCharacters)
        throw SiteSearchFailure();
    co_return SiteSearchPageBatch::fromJSON(text->toUtf8());
}

QUrl SiteSearchEngine::scenarioAddress(const QString &query, int offset) const
{
    // A root path of "/app" gives "/app/search_public_designs.php", and "/" gets no second slash.
    QUrl url = m_site;
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + u"search_public_designs.php"_s);
    QUrlQuery items;
    // Encoded beforehand because QUrlQuery leaves a plain "+" as it is, which many servers read as
    // a space: "a+b" is sent as q=a%2Bb.
    items.addQueryItem(u"q"_s, QString::fromLatin1(QUrl::toPercentEncoding(query)));
    items.addQueryItem(u"offset"_s, QString::number(offset));
    url.setQuery(items);
    return url;
}

QCoro::Task<PublicScenarioSearch> SiteSearchEngine::scenarios(QString query, int offset)
{
    HttpRequest request;
    request.request.setUrl(scenarioAddress(query, offset));
    // With the manual policy a redirect comes back as its own 3xx status, which the status test
    // below then refuses.
    request.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
    request.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                 QNetworkRequest::AlwaysNetwork);
    // Cookies are neither stored nor sent, which keeps the search independent of any signed-in
    // session.
    request.request.setAttribute(QNetworkRequest::CookieSaveControlAttribute,
                                 QNetworkRequest::Manual);
    request.request.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                                 QNetworkRequest::Manual);
    request.request.setRawHeader("Accept", "application/json");
    request.idleTimeout = std::chrono::seconds(idleSeconds);
    request.totalTimeout = std::chrono::seconds(totalSeconds);
    const BoundedResponse::Body reply =
        co_await BoundedResponse::data(request, m_session, replyLimit);
    // Tested after each wait, so that a cancelled search ends as a cancellation and not as a
    // failure or a late result.
    if (m_session.cancel && m_session.cancel->isCancelled())
        throw CancellationError();
    // A redirect is a refusal too: the search never follows the site elsewhere.
    if (reply.head.status != 200 || !isJSON(reply.head.contentType))
        throw SiteSearchFailure();
    // Read on the pool, as the site's other replies: a valid reply may be long to read.
    auto parsing = offThread([data = reply.data] { return PublicScenarioSearch::fromJSON(data); });
    OffThread<PublicScenarioSearch> parsed = co_await parsing;
    if (m_session.cancel && m_session.cancel->isCancelled())
        throw CancellationError();
    co_return parsed.take();
}

} // namespace lumetra
