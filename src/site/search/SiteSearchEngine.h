#pragma once

#include "model/UserError.h"
#include "platform/NetworkSession.h"
#include "site/search/SiteSearching.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

namespace lumetra {

// The search is unavailable: no page index, a script result that is not text, or a public search
// reply that is not a 200 with JSON.
class SiteSearchFailure : public UserError
{
public:
    SiteSearchFailure();
};

// Runs the site's own page index script; the hidden web page that does it is a view's.
class SiteSearchPageIndex
{
public:
    virtual ~SiteSearchPageIndex() = default;
    // The page batch JSON that the index script wrote, or nothing when it gave no text. Throws the
    // load or script error.
    virtual QCoro::Task<std::optional<QString>> search(QString query, int offset, int pageSize) = 0;
};

// The two searches of the site, without any account: its pages through the page index, its public
// scenarios through one request. Main thread.
class SiteSearchEngine final : public SiteSearching
{
public:
    using PageBatch = SiteSearchPageBatch;

    static constexpr int pageSize = 12;
    static constexpr qint64 replyLimit = 20'000'000;
    static constexpr int idleSeconds = 15;
    static constexpr int totalSeconds = 60;

    // `index` may be null (pages are then unavailable); it must outlive the engine.
    SiteSearchEngine(QUrl site, NetworkSession session, SiteSearchPageIndex *index);

    QCoro::Task<SiteSearchPageBatch> pages(QString query, int offset) override;
    QCoro::Task<PublicScenarioSearch> scenarios(QString query, int offset) override;

    // The public search address for the query and offset.
    QUrl scenarioAddress(const QString &query, int offset) const;

private:
    QUrl m_site;
    NetworkSession m_session;
    SiteSearchPageIndex *m_index = nullptr;
};

} // namespace lumetra
