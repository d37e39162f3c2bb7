/*
 * Turns edits of the query or category into one delayed search and merges its pages and scenarios
 * into a growing row list. Every edit goes through schedule(), which empties the list, takes a new
 * task number and starts the pause; run() then fetches, first for offset 0 and later for
 * loadMore(). A run compares its number with m_task after each wait and leaves without touching
 * the model if an edit came in between. Engine errors stop at run() and show only through the
 * status.
 */
#include "site/search/SiteSearchModel.h"

#include "model/L10n.h"
#include "model/UserError.h"
#include "site/search/SiteSearchEngine.h"

#include <QPointer>

#include <exception>

using namespace Qt::StringLiterals;

namespace lumetra {

SiteSearchModel::SiteSearchModel(SiteSearching &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(debounce);
    // m_task still belongs to the edit that set the pending values, since a later edit would have
    // stopped this timer. The returned task can be dropped: a QCoro coroutine starts at the call
    // and continues without its handle.
    connect(&m_pause, &QTimer::timeout, this, [this] {
        [[maybe_unused]] QCoro::Task<void> running =
            run(m_pendingQuery, m_pendingCategory, 0, m_task);
    });
}

void SiteSearchModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    schedule();
}

void SiteSearchModel::setCategory(SiteSearchCategory category)
{
    if (category == m_category)
        return;
    m_category = category;
    emit categoryChanged();
    schedule();
}

QString SiteSearchModel::trimmedQuery() const
{
    const QString trimmed = m_query.trimmed();
    QString cut;
    qsizetype characters = 0;
    // Counting code points keeps surrogate pairs whole: 201 emoji are cut to 200, which are 400
    // UTF-16 units.
    for (const char32_t c : trimmed.toUcs4()) {
        if (characters++ == maximumCharacters)
            break;
        cut.append(QString::fromUcs4(&c, 1));
    }
    return cut;
}

void SiteSearchModel::schedule()
{
    // Makes a run that is still waiting stale before its rows are cleared, so it can't add old
    // rows to the new list. m_nextOffset needs no reset, because loadMore() stays blocked until a
    // run has set it again.
    ++m_task;
    m_pause.stop();
    m_results.clear();
    m_pages.clear();
    m_nextPageOffset = 0;
    m_hasMorePages = false;
    m_canLoadMore = false;
    m_loadingMore = false;
    const QString text = trimmedQuery();
    // Also counted in code points: a single emoji is two UTF-16 units but one character, so it
    // starts no search.
    if (text.toUcs4().size() < minimumCharacters) {
        m_status = Status{};
        emit changed();
        return;
    }
    m_status = Status{Status::Kind::searching};
    m_pendingQuery = text;
    m_pendingCategory = m_category;
    m_pause.start();
    emit changed();
}

void SiteSearchModel::loadMore()
{
    if (!m_canLoadMore || m_loadingMore)
        return;
    // Set before the run starts, so a second call while it waits returns at the test above.
    m_loadingMore = true;
    emit changed();
    [[maybe_unused]] QCoro::Task<void> running =
        run(trimmedQuery(), m_category, m_nextOffset, m_task);
}

// `offset` counts rows that passed the filter, whereas m_nextPageOffset counts raw index hits. The
// two drift apart as soon as a category rejects a hit, so neither can replace the other.
QCoro::Task<void> SiteSearchModel::run(QString query, SiteSearchCategory category, int offset,
                                       quint64 task)
{
    // The window may close while the engine works; the run then ends on its own.
    const QPointer<SiteSearchModel> self(this);
    bool partial = false;
    bool answered = false;

    // Once the index is exhausted or has failed, loading more doesn't ask it again; rows left over
    // in m_pages are still shown below.
    if (category != SiteSearchCategory::scenarios && (offset == 0 || m_hasMorePages)) {
        QList<SiteSearchResult> collected;
        int pageOffset = m_nextPageOffset;
        bool exhausted = false;
        try {
            // Asks until there are enough kept rows for this step. If 5 of the first 12 hits pass
            // and 9 of the next 12, m_pages holds 14 rows: 12 are shown now and 2 wait for the
            // next step.
            while (m_pages.size() + collected.size() < offset + rowsPerPage) {
                const SiteSearchPageBatch batch = co_await m_engine.pages(query, pageOffset);
                // `self` is tested first because stale() reads a member of the model, which may be
                // gone after the wait.
                if (!self || stale(task))
                    co_return;
                for (const SiteSearchPage &page : batch.pages) {
                    if (const std::optional<SiteSearchPage> kept =
                            SiteSearch::filter(page, category))
                        if (const std::optional<SiteSearchResult> row =
                                SiteSearch::result(*kept, query))
                            collected.append(*row);
                }
                // The step must equal the engine's page size, also 12, or hits would be skipped or
                // repeated. With a count of 30 the offsets are 0, 12 and 24; 36 then ends the
                // loop.
                pageOffset += rowsPerPage;
                if (pageOffset >= batch.count) {
                    exhausted = true;
                    break;
                }
            }
            // Stored only after the whole loop, so a failure halfway leaves m_pages and its offset
            // as they were.
            m_pages.append(collected);
            m_nextPageOffset = pageOffset;
            m_hasMorePages = !exhausted;
            answered = true;
        } catch (const std::exception &) {
            if (!self || stale(task))
                co_return;
            m_hasMorePages = false;
            partial = true;
        }
    }

    QList<SiteSearchResult> scenarioRows;
    if (category == SiteSearchCategory::all || category == SiteSearchCategory::scenarios) {
        try {
            const PublicScenarioSearch reply = co_await m_engine.scenarios(query, offset);
            if (!self || stale(task))
                co_return;
            m_scenarioCount = reply.count;
            answered = true;
            for (const PublicScenarioSearch::Item &item : reply.results) {
                const std::optional<QUrl> url = SiteSearch::resolve(item.url, query);
                if (!url)
                    continue;
                SiteSearchResult row;
                row.id = QUuid::createUuid();
                // A missing meta, a missing title and an empty title all end in the same fallback
                // text.
                row.title = item.meta ? item.meta->title.value_or(QString()) : QString();
                if (row.title.isEmpty())
                    row.title = L10n::tr(u"Page sans titre"_s);
                row.category = SiteSearch::categoryLabel(item.url);
                row.excerpt = item.excerpt.value_or(QString());
                row.url = *url;
                scenarioRows.append(row);
            }
        } catch (const std::exception &) {
            if (!self || stale(task))
                co_return;
            // A failed first step clears the count left by an earlier search; a failed later step
            // keeps the count already known for this one.
            if (offset == 0)
                m_scenarioCount = 0;
            partial = true;
        }
    } else {
        m_scenarioCount = 0;
    }

    // Each step adds its scenarios first, then its share of pages. mid() gives an empty list when
    // the offset is past the end.
    m_results.append(scenarioRows);
    m_results.append(m_pages.mid(offset, rowsPerPage));
    m_nextOffset = offset + rowsPerPage;
    // With 14 page rows and 30 scenarios, the step at offset 12 allows another, since 24 is below
    // 30.
    m_canLoadMore =
        m_hasMorePages || offset + rowsPerPage < std::max<qint64>(m_pages.size(), m_scenarioCount);
    m_loadingMore = false;
    m_status = Status::done(m_pages.size() + m_scenarioCount, partial, partial && !answered);
    emit changed();
}

QString SiteSearchModel::statusText() const
{
    switch (m_status.kind) {
    case Status::Kind::invitation:
        return L10n::tr(u"Saisissez au moins deux caractères pour lancer la recherche."_s);
    case Status::Kind::searching:
        return L10n::tr(u"Recherche en cours…"_s);
    case Status::Kind::done:
        break;
    }
    const QString note = L10n::tr(
        u"Une partie de la recherche est indisponible ; les résultats disponibles sont affichés."_s);
    // The unavailable text needs a count of zero: when a later step fails, the rows already found
    // still count and get the partial note instead.
    if (m_status.count == 0 && m_status.unavailable)
        return SiteSearchFailure().message();
    if (m_status.count == 0)
        return m_status.partial ? note
                                : L10n::fmt(u"Aucun résultat pour « %@ »."_s, trimmedQuery());
    QString text = m_status.count == 1
                       ? L10n::tr(u"1 résultat"_s)
                       : L10n::fmt(u"%@ résultats"_s, L10n::locale().toString(m_status.count));
    // While index hits remain unread, the count covers only the page rows kept so far, so it is a
    // lower limit.
    if (m_hasMorePages)
        text = L10n::fmt(u"Au moins %@"_s, text);
    if (m_status.partial)
        text += u" — "_s + note;
    return text;
}

} // namespace lumetra
