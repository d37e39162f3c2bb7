#pragma once

#include "site/search/SiteSearching.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace lumetra {

// The site search of one editor window: query, category, the rows shown 12 at a time and a status
// line. Each change of query or category starts over after a short pause; engine failures only
// mark the result as partial. Main thread.
class SiteSearchModel : public QObject
{
    Q_OBJECT
public:
    struct Status
    {
        enum class Kind { invitation, searching, done };
        Kind kind = Kind::invitation;
        qint64 count = 0;
        bool partial = false;
        // No part of the search answered: the site is out of reach, not a part of it.
        bool unavailable = false;

        bool operator==(const Status &) const = default;
        static Status done(qint64 count, bool partial, bool unavailable = false)
        {
            return {Kind::done, count, partial, unavailable};
        }
    };

    static constexpr int rowsPerPage = 12;
    static constexpr int minimumCharacters = 2;
    static constexpr int maximumCharacters = 200;
    static constexpr std::chrono::milliseconds debounce{180};

    // The engine must outlive the model.
    explicit SiteSearchModel(SiteSearching &engine, QObject *parent = nullptr);

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    SiteSearchCategory category() const { return m_category; }
    void setCategory(SiteSearchCategory category);
    const QList<SiteSearchResult> &results() const { return m_results; }
    const Status &status() const { return m_status; }
    bool canLoadMore() const { return m_canLoadMore; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMorePages() const { return m_hasMorePages; }
    qint64 scenarioCount() const { return m_scenarioCount; }

    // Trimmed, then cut to its first 200 characters.
    QString trimmedQuery() const;
    QString statusText() const;

    // Does nothing unless more can be loaded and no load-more is running.
    void loadMore();

signals:
    void queryChanged();
    void categoryChanged();
    // Any of results, status, canLoadMore or loadingMore.
    void changed();

private:
    void schedule();
    QCoro::Task<void> run(QString query, SiteSearchCategory category, int offset, quint64 task);
    bool stale(quint64 task) const { return task != m_task; }

    SiteSearching &m_engine;
    QString m_query;
    SiteSearchCategory m_category = SiteSearchCategory::all;
    QList<SiteSearchResult> m_results;
    Status m_status;
    bool m_canLoadMore = false;
    bool m_loadingMore = false;
    QList<SiteSearchResult> m_pages;
    int m_nextPageOffset = 0;
    bool m_hasMorePages = false;
    qint64 m_scenarioCount = 0;
    int m_nextOffset = 0;
    // Cancelling a task moves this on; a run whose number is not current changes nothing.
    quint64 m_task = 0;
    QTimer m_pause;
    QString m_pendingQuery;
    SiteSearchCategory m_pendingCategory = SiteSearchCategory::all;
};

} // namespace lumetra
