#pragma once

#include "site/search/SiteSearch.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace lumetra {

// What one reply of the site's search may bring. A real title is a line, a real excerpt about 24
// words and a real page a few sections: longer fields are cut, further sections and items left
// out, and a page batch whose text is longer than a batch of such pages can be is refused. The
// page's script applies the same bounds, so that the hidden page never hands more over.
namespace SiteSearchBounds {
inline constexpr qsizetype titleCharacters = 300;
inline constexpr qsizetype excerptCharacters = 600;
inline constexpr qsizetype urlCharacters = 2'048;
inline constexpr qsizetype sections = 8;
inline constexpr qsizetype scenarioItems = 100;
inline constexpr qsizetype batchCharacters = 400'000;

// `text` cut to at most `limit` UTF-16 units, never inside a surrogate pair.
QString cut(const QString &text, qsizetype limit);
// An excerpt (HTML with marks) cut the same way, without the tag or entity left open at its end.
QString cutExcerpt(const QString &text);
} // namespace SiteSearchBounds

// One page search of the site's page index: at most one page size of hits from the offset on.
struct SiteSearchPageBatch
{
    QList<SiteSearchPage> pages;
    // Hits of the whole search, all offsets together.
    qint64 count = 0;

    bool operator==(const SiteSearchPageBatch &) const = default;
    // Every key required; throws SiteSyncError invalidResponse. Fields are cut to their bounds;
    // a page whose address is longer than its bound is left out.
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
    // Unknown keys are ignored; throws SiteSyncError invalidResponse. Bounded as a page batch;
    // items past the bound are left out.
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
