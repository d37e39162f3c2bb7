#pragma once

#include "site/search/SiteSearchEngine.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace lumetra {

// Runs the site's page index module in one hidden web page without persistent storage, made on
// the first search and let go after a while without any. The page holds only the document it was
// given; the query reaches its script as JSON data and the result comes back by polling, since a
// script call does not await promises. A crash of the page's renderer drops the page, so the next
// search loads it again.
class SiteSearchWebIndex : public QObject, public SiteSearchPageIndex
{
    Q_OBJECT
public:
    static constexpr int idleMs = 120000;
    static constexpr int timeoutMs = 30000;
    static constexpr int pollMs = 15;

    explicit SiteSearchWebIndex(QUrl site, QObject *parent = nullptr);
    ~SiteSearchWebIndex() override;

    QCoro::Task<std::optional<QString>> search(QString query, int offset, int pageSize) override;

    // How long the page is kept after the last search.
    void setIdleInterval(int ms) { m_idle.setInterval(ms); }
    bool hasPage() const { return !m_page.isNull(); }
    bool loaded() const { return m_loaded; }
    QWebEnginePage *page() const { return m_page; }

    // The script argument of one search: a JSON object in which no character can end a string or
    // a script early.
    static QString scriptArgument(const QString &query, int offset, int pageSize,
                                  const QString &language, int id);

signals:
    // The page load ended; `ok` false when it failed or the page went away.
    void settled(bool ok);
    void pageDropped();

private:
    QCoro::Task<void> prepare();
    void makePage();
    void dropPage();
    QCoro::Task<QVariant> evaluate(QString script);
    void idleLater();

    QUrl m_site;
    QPointer<QWebEngineProfile> m_profile;
    QPointer<QWebEnginePage> m_page;
    bool m_loaded = false;
    int m_nextID = 0;
    int m_running = 0;
    QTimer m_idle;
};

// The site search of the application: the engine over one hidden page of the site's index,
// made once by the application and handed to its windows.
class SiteSearchService : public QObject
{
public:
    explicit SiteSearchService(QObject *parent = nullptr);

    SiteSearchEngine &engine() { return m_engine; }

private:
    SiteSearchWebIndex m_index;
    SiteSearchEngine m_engine;
};

} // namespace lumetra
