/*
 * Answers site searches from two in-memory sources, the list of page hits and a bare scenario
 * total, without looking at what the query says. A search first logs itself as "query@offset",
 * then waits in held() while a gate is set, and only then looks at its failure flag and builds its
 * reply. A test can therefore see that a call has begun, change the data or the flags while it
 * waits, and let it finish with release().
 */
#pragma once

#include "platform/CancelToken.h"
#include "site/search/SiteSearchEngine.h"

#include <QStringList>
#include <qcoro/qcorosignal.h>

#include <memory>

namespace lumetra::test {

using namespace Qt::StringLiterals;

// An engine over a list of page hits and public scenarios, counting its calls; it can fail, or
// hold its answers until released.
class FakeSiteSearchEngine : public SiteSearching
{
public:
    QList<SiteSearchPage> hits;
    qint64 scenarioTotal = 0;
    bool pagesFail = false;
    bool scenariosFail = false;
    QStringList pageCalls;
    QStringList scenarioCalls;

    // Numbers run on from the hits already present, because hits.size() is read again for each
    // append: after two hits, addHits("a", 1) adds "/a?n=2" titled "Page 2".
    void addHits(const QString &file, int n)
    {
        for (int i = 0; i < n; ++i)
            hits.append({u"/%1?n=%2"_s.arg(file).arg(hits.size()),
                         u"Page %1"_s.arg(hits.size()),
                         u"<mark>mot</mark>"_s,
                         {},
                         std::nullopt});
    }

    QCoro::Task<SiteSearchPageBatch> pages(QString query, int offset) override
    {
        pageCalls.append(u"%1@%2"_s.arg(query).arg(offset));
        co_await held();
        if (pagesFail)
            throw SiteSearchFailure();
        // The second value is the size of the whole list, not of this slice; an offset at or past
        // the end gives an empty slice with the same total.
        co_return SiteSearchPageBatch{hits.mid(offset, SiteSearchEngine::pageSize), hits.size()};
    }

    QCoro::Task<PublicScenarioSearch> scenarios(QString query, int offset) override
    {
        scenarioCalls.append(u"%1@%2"_s.arg(query).arg(offset));
        co_await held();
        if (scenariosFail)
            throw SiteSearchFailure();
        PublicScenarioSearch reply;
        reply.count = scenarioTotal;
        // Replies hold at most 12 scenarios: with a total of 15, offset 12 yields the ids 12, 13
        // and 14.
        for (qint64 i = offset; i < std::min<qint64>(offset + 12, scenarioTotal); ++i)
            reply.results.append({u"view.php?id=%1"_s.arg(i), std::nullopt, std::nullopt});
        // Addresses off the site never become rows.
        if (offset == 0 && scenarioTotal > 0)
            reply.results.append({u"https://example.org/view.php"_s, std::nullopt, u"x"_s});
        co_return reply;
    }

    // Answers wait until release().
    void holdAnswers() { m_gate = std::make_unique<CancelToken>(); }
    // The gate leaves m_gate before it is cancelled, so searches started from then on pass
    // straight through. It is deleted later because the waiting searches resume from its signal.
    // Without a gate this does nothing.
    void release()
    {
        if (CancelToken *gate = m_gate.release()) {
            gate->cancel();
            gate->deleteLater();
        }
    }

private:
    QCoro::Task<void> held()
    {
        if (m_gate && !m_gate->isCancelled())
            co_await qCoro(m_gate.get(), &CancelToken::cancelled);
    }

    std::unique_ptr<CancelToken> m_gate;
};

} // namespace lumetra::test
