/*
 * Answers a search by running a script module in a hidden web page and fetching its JSON result.
 * search() waits for prepare() to have a loaded page, starts the work with one script, then polls
 * with a second script that takes the outcome stored under the search's id. Searches may overlap:
 * they share the page, and the ids keep their outcomes apart. dropPage() is the common way out for
 * load failures, timeouts while loading, renderer crashes and idleness, and waiting coroutines
 * notice it and fail. After each wait the coroutines check that the index still exists before
 * touching its members.
 */
#include "site/search/views/SiteSearchWebIndex.h"

#include "model/L10n.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "platform/NetworkSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Starts one search in the page; its outcome waits in __lumetraDone under the search's id. The
// module is imported once per page and language. A document remembers a failed import for good,
// so that failure asks for a fresh page. Each hit is cut to the bounds as soon as its data comes,
// so that only what a row can use ever leaves the page.
const QString startScript = uR"JS((function (a) {
  const done = window.__lumetraDone || (window.__lumetraDone = new Map());
  const modules = window.__siteSearch || (window.__siteSearch = {});
  if (!modules[a.language]) {
    const address = new URL('pagefind/' + a.language + '/pagefind.js', document.baseURI).href;
    const loading = import(address).then(async (pagefind) => {
      await pagefind.options({ excerptLength: 24 });
      await pagefind.init();
      return pagefind;
    });
    modules[a.language] = loading;
    loading.catch(() => { if (modules[a.language] === loading) modules[a.language] = null; });
  }
  const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));
  const cut = (s, n) => {
    if (s.length <= n) return s;
    const last = s.charCodeAt(n - 1);
    return s.slice(0, last >= 0xD800 && last <= 0xDBFF ? n - 1 : n);
  };
  const title = (v) => cut(text(v), a.titleLength);
  const excerpt = (v) => {
    const s = text(v);
    if (s.length <= a.excerptLength) return s;
    return cut(s, a.excerptLength).replace(/<[^>]*$/, '').replace(/&[#a-zA-Z0-9]{0,11}$/, '');
  };
  const shape = (h) => {
    const url = text(h.url);
    if (url.length > a.urlLength) return null;
    const sections = Array.isArray(h.sub_results) ? h.sub_results.slice(0, a.sections) : [];
    return {
      url,
      title: title(h.meta && h.meta.title),
      excerpt: excerpt(h.excerpt),
      sections: sections.map((s) => {
        const address = text(s.url);
        return {
          url: address.length > a.urlLength ? '' : address,
          title: title(s.title),
          excerpt: excerpt(s.excerpt),
          anchor: !!s.anchor || address.includes('#'),
        };
      }),
    };
  };
  (async () => {
    const pagefind = await modules[a.language];
    const search = await pagefind.search(a.query);
    const hits = await Promise.all(
      search.results.slice(a.offset, a.offset + a.pageSize).map((r) => r.data().then(shape)));
    const json = JSON.stringify({
      count: search.results.length,
      pages: hits.filter((h) => h !== null),
    });
    if (json.length > a.batchLength) throw new Error('too large');
    return json;
  })().then((json) => done.set(a.id, { json }),
            (e) => done.set(a.id, { error: text(e && e.message ? e.message : e),
                                    reload: !modules[a.language] }));
  return true;
}))JS"_s;

// Gives null while the search is still running. The outcome is deleted as it is taken, so it is
// handed over once and the map does not grow with the number of searches.
const QString takeScript = uR"JS((function (id) {
  const done = window.__lumetraDone;
  if (!done || !done.has(id)) return null;
  const outcome = done.get(id);
  done.delete(id);
  return outcome;
}))JS"_s;

// A page that loads the one document it is given and refuses to wander off.
class HiddenPage : public QWebEnginePage
{
public:
    HiddenPage(QWebEngineProfile *profile, QUrl site, QObject *parent)
        : QWebEnginePage(profile, parent)
        , m_site(std::move(site))
    {
    }

    void load(const QString &html)
    {
        // Set before setHtml(), because the navigation that call causes is put to
        // acceptNavigationRequest().
        m_expectingDocument = true;
        setHtml(html, m_site);
    }

protected:
    // Only the document it was given (which arrives as a data address) and the site root: no
    // other address, no frame, no new window.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return false;
        // The permission is used up by the first data address, so a later one from the page is
        // refused until load() is called again.
        if (m_expectingDocument && url.scheme() == u"data"_s) {
            m_expectingDocument = false;
            return true;
        }
        // An absent port counts as 443, so an address with that port written out equals one
        // without it. The path must match exactly, while the query and fragment are not compared.
        return url.isValid() && url.scheme() == m_site.scheme() && url.host() == m_site.host() &&
               url.port(443) == m_site.port(443) && url.path() == m_site.path();
    }
    // Drops the page's console output instead of passing it to the application's log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {
    }

private:
    QUrl m_site;
    bool m_expectingDocument = false;
};

// A page or profile cannot outlive the web engine, which goes with the application: those still
// alive then are let go, pages before their profile, by a clean-up registered once the engine is
// up.
QList<QPointer<QObject>> &liveObjects()
{
    // The entries are QPointers, so an object deleted elsewhere reads as null here and is not
    // deleted twice.
    static QList<QPointer<QObject>> list;
    return list;
}

void dropLiveObjects()
{
    // The list is emptied first and walked backwards. A profile is added before its pages, so
    // profile, page 1, page 2 are deleted as page 2, page 1, profile.
    const QList<QPointer<QObject>> objects = std::exchange(liveObjects(), {});
    for (auto it = objects.crbegin(); it != objects.crend(); ++it)
        delete it->data();
}

void keepTrackOf(QObject *object)
{
    // The static runs the registration on the first call only. Qt calls such routines in reverse
    // order of registration, so this one, added after a profile exists, runs ahead of clean-ups
    // registered earlier.
    static const bool dropsObjects = (qAddPostRoutine(dropLiveObjects), true);
    Q_UNUSED(dropsObjects);
    // Forgets objects already gone, so that pages made and dropped over a long session do not pile
    // up in the list.
    liveObjects().removeAll(nullptr);
    liveObjects().append(object);
}

// An empty document suffices, since the start script does the work. Its base address is the site
// passed to setHtml(), and the module's relative path is resolved against that.
QString documentHtml()
{
    return u"<!DOCTYPE html><html lang=\"%1\"><head><meta charset=\"utf-8\"></head><body></body>"
           "</html>"_s.arg(L10n::language());
}

} // namespace

// The page is dropped when the idle timer fires with no search running, and also when the
// application is about to quit, while objects can still be deleted in the normal way.
SiteSearchWebIndex::SiteSearchWebIndex(QUrl site, QObject *parent)
    : QObject(parent)
    , m_site(std::move(site))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_running == 0)
            dropPage();
    });
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SiteSearchWebIndex::dropPage);
}

SiteSearchWebIndex::~SiteSearchWebIndex()
{
    // Past the web engine's end a page cannot be deleted any more; the process is ending.
    if (!QCoreApplication::closingDown()) {
        // The page goes before the profile it uses. Either pointer may be null, and deleting null
        // does nothing.
        delete m_page;
        delete m_profile;
    }
}

// Builds the object that is placed in parentheses after startScript. Compact JSON is a valid
// script expression, with quotes and backslashes already escaped by the JSON writer. The bounds
// travel with it, so the page cuts to the same limits the application uses.
QString SiteSearchWebIndex::scriptArgument(const QString &query, int offset, int pageSize,
                                           const QString &language, int id)
{
    const QJsonObject argument{{u"query"_s, query},
                               {u"offset"_s, offset},
                               {u"pageSize"_s, pageSize},
                               {u"language"_s, language},
                               {u"id"_s, id},
                               {u"titleLength"_s, SiteSearchBounds::titleCharacters},
                               {u"excerptLength"_s, SiteSearchBounds::excerptCharacters},
                               {u"urlLength"_s, SiteSearchBounds::urlCharacters},
                               {u"sections"_s, SiteSearchBounds::sections},
                               {u"batchLength"_s, SiteSearchBounds::batchCharacters}};
    QString json = QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
    // These only ever stand inside JSON strings, where the escapes mean the same characters.
    json.replace(u'<', u"\\u003c"_s);
    json.replace(u'>', u"\\u003e"_s);
    // Older script grammars treat these two separators as line ends, which may not stand raw
    // inside a string literal.
    json.replace(QChar(0x2028), u"\\u2028"_s);
    json.replace(QChar(0x2029), u"\\u2029"_s);
    return json;
}

// Starts loading a new page and returns at once; settled() reports the end. The profile is kept
// from page to page.
void SiteSearchWebIndex::makePage()
{
    m_loaded = false;
    if (!m_profile) {
        m_profile = new QWebEngineProfile(this); // off the record: nothing persists
        keepTrackOf(m_profile);
    }
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    auto *page = new HiddenPage(m_profile, m_site, this);
    // Assigned before load(), because the handlers below compare against m_page to ignore signals
    // from a page that has been replaced.
    m_page = page;
    keepTrackOf(m_page);
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        // A navigation refused later ends as a failed load too; the page keeps its document.
        if (page != m_page || m_loaded)
            return;
        if (ok) {
            // Must be true before settled() is emitted, since prepare() checks it when it resumes.
            m_loaded = true;
        } else {
            // dropPage() emits settled(false) itself, hence the return: waiters are told once.
            dropPage();
            return;
        }
        emit settled(ok);
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] {
        if (page == m_page)
            dropPage();
    });
    page->load(documentHtml());
}

// Lets the page go and wakes whoever waits for it. Calling it without a page emits nothing. The
// page is deleted later rather than at once, because this can run inside one of its own signals.
// The members are reset before the signals, so a listener already sees that there is no page.
void SiteSearchWebIndex::dropPage()
{
    const bool had = !m_page.isNull();
    if (m_page)
        m_page->deleteLater();
    m_page = nullptr;
    m_loaded = false;
    if (had) {
        emit settled(false);
        emit pageDropped();
    }
}

// Returns at once when the page is loaded, waits when one is loading, and makes one otherwise.
// Searches that arrive during a load therefore share it instead of starting another.
QCoro::Task<void> SiteSearchWebIndex::prepare()
{
    if (m_loaded && m_page)
        co_return;
    if (!m_page)
        makePage();
    const QPointer<SiteSearchWebIndex> self(this);
    // An empty optional means the time ran out, while false means the load failed or the page was
    // dropped.
    const std::optional<bool> ok =
        co_await qCoro(this, &SiteSearchWebIndex::settled, std::chrono::milliseconds(timeoutMs));
    if (!self)
        throw CancellationError();
    if (!ok) {
        // Drops the page that never finished loading, so the next search starts with a new one.
        // This also releases other searches still waiting on it.
        dropPage();
        throw SiteSearchFailure();
    }
    if (!*ok || !m_loaded)
        throw SiteSearchFailure();
}

// Runs a script and waits for its value. The script is taken by value because the coroutine
// outlives the call expression that passed it.
QCoro::Task<QVariant> SiteSearchWebIndex::evaluate(QString script)
{
    if (!m_page)
        throw SiteSearchFailure();
    // Shared with the callback, which may still run after this coroutine has given up. The
    // optional tells "no answer yet" from an answer that is null, which takeScript gives while a
    // search is pending.
    auto outcome = std::make_shared<std::optional<QVariant>>();
    m_page->runJavaScript(script, QWebEngineScript::MainWorld,
                          [outcome](const QVariant &value) { *outcome = value; });
    const QPointer<SiteSearchWebIndex> self(this);
    const QPointer<QWebEnginePage> page = m_page;
    QElapsedTimer clock;
    clock.start();
    while (!*outcome) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        if (!self)
            throw CancellationError();
        // Ends the wait when the page was destroyed, was replaced by another, or has not answered
        // within timeoutMs. Without the page checks, a callback that never comes would hold the
        // search for the full 30 seconds.
        if (!page || page != m_page || clock.elapsed() > timeoutMs)
            throw SiteSearchFailure();
    }
    co_return **outcome;
}

void SiteSearchWebIndex::idleLater()
{
    // The idle time starts when the last search ends: with two running, the first to finish takes
    // the count from 2 to 1 and leaves the timer alone.
    if (--m_running == 0)
        m_idle.start();
}

QCoro::Task<std::optional<QString>> SiteSearchWebIndex::search(QString query, int offset,
                                                               int pageSize)
{
    m_idle.stop();
    ++m_running;
    const QPointer<SiteSearchWebIndex> self(this);
    // Undoes the ++m_running above on each way out, whether by result or exception. The guarded
    // pointer skips this when the index was destroyed during a wait.
    struct Done
    {
        QPointer<SiteSearchWebIndex> index;
        ~Done()
        {
            if (index)
                index->idleLater();
        }
    } done{self};

    co_await prepare();
    // Each search has its own id, which is what lets overlapping searches find their outcomes in
    // the shared page.
    const int id = ++m_nextID;
    const QString start =
        startScript + u'(' + scriptArgument(query, offset, pageSize, L10n::language(), id) + u')';
    const QVariant started = co_await evaluate(start);
    // The start script returns true as soon as the work is launched, without waiting for the
    // result. Any other value means it did not run to its end.
    if (started != QVariant(true))
        throw SiteSearchFailure();
    const QString take = takeScript + u'(' + QString::number(id) + u')';
    QElapsedTimer clock;
    clock.start();
    while (true) {
        const QVariant outcome = co_await evaluate(take);
        if (!self)
            throw CancellationError();
        // A finished search arrives as a map holding either error or json. Null falls through to
        // the wait below.
        if (outcome.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = outcome.toMap();
            if (map.contains(u"error"_s)) {
                // Set when the module's import or start-up failed. The page would go on failing,
                // so it is dropped and the next search loads a new one.
                if (map.value(u"reload"_s).toBool())
                    dropPage();
                throw SiteSearchFailure();
            }
            const QVariant json = map.value(u"json"_s);
            if (json.typeId() != QMetaType::QString)
                co_return std::nullopt;
            co_return json.toString();
        }
        // This limit covers the polling alone, not the page load. At 15 ms between looks, 30000 ms
        // allows at most 2000 of them.
        if (clock.elapsed() > timeoutMs)
            throw SiteSearchFailure();
        co_await QCoro::sleepFor(std::chrono::milliseconds(pollMs));
        if (!self)
            throw CancellationError();
    }
}

// m_index is declared before m_engine, so it is built before the engine receives its address and
// destroyed after the engine.
SiteSearchService::SiteSearchService(QObject *parent)
    : QObject(parent)
    , m_index(SiteSearch::site())
    , m_engine(SiteSearch::site(), NetworkSession{makeNetworkAccess(&m_index), nullptr, 1.0},
               &m_index)
{
}

} // namespace lumetra
