#pragma once

#include "site/search/SiteSearch.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace lumetra {

// One page search of the site's page index: at most one page size of hits from the offset on.
struct SiteSearchPageBatch
{
    QList<SiteSearchPage> pages;
    // Hits of the whole search, all offsets together.
    qint64 count = 0;

    bool operator==(const SiteSearchPageBatch &) const = default;
    // Every key required; throws SiteSyncError invalidResponse.
    static SiteSearchPageBatch fromJSON(QByteArrayView bytes);
};

// The reply of the public scenario search.
struct PublicScenarioSearch
{
    struct Item
    {
        struct Meta
        {
            std::optional<QString> title;
            bool operator==(const Meta &) const = default;
        };
        QString url;
        std::optional<Meta> meta;
        std::optional<QString> excerpt;

        bool operator==(const Item &) const = default;
    };

    QList<Item> results;
    qint64 count = 0;

    bool operator==(const PublicScenarioSearch &) const = default;
    // Unknown keys are ignored; throws SiteSyncError invalidResponse.
    static PublicScenarioSearch fromJSON(QByteArrayView bytes);
};

// What a window's search model needs of a search engine, so that a test engine can stand in.
class SiteSearching
{
public:
    virtual ~SiteSearching() = default;
    virtual QCoro::Task<SiteSearchPageBatch> pages(QString query, int offset) = 0;
    virtual QCoro::Task<PublicScenarioSearch> scenarios(QString query, int offset) = 0;
};

} // namespace lumetra
