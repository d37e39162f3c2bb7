#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <map>
#include <optional>

namespace lumetra {

// Order of declaration is the order of the category chips.
enum class SiteSearchCategory {
    all,
    help,
    models,
    scenarios,
    competencies,
    prompts,
    references,
    other
};

const QList<SiteSearchCategory> &siteSearchCategories();
QString rawValue(SiteSearchCategory category);
// Translated at each call, so it follows the interface language.
QString label(SiteSearchCategory category);
// Empty for `all`, to which every page belongs.
QStringList files(SiteSearchCategory category);

// One hit of the site's page index, as the index gives it.
struct SiteSearchPage
{
    struct Section
    {
        QString url;
        QString title;
        // HTML: matched words inside "mark" elements.
        QString excerpt;
        bool anchor = false;

        bool operator==(const Section &) const = default;
    };

    QString url;
    QString title;
    QString excerpt;
    QList<Section> sections;
    // Set only by SiteSearch::filter, never read from the index.
    std::optional<QString> label;

    bool operator==(const SiteSearchPage &) const = default;
};

// One row of the result list.
struct SiteSearchResult
{
    QUuid id;
    QString category;
    QString title;
    // Still raw: "mark" elements, entities and Markdown links; shown through SiteSearch::excerpt.
    QString excerpt;
    QUrl url;

    bool operator==(const SiteSearchResult &) const = default;
};

// A piece of a rendered excerpt: plain text, highlighted or not. Never HTML.
struct SiteSearchExcerptRun
{
    QString text;
    bool highlighted = false;

    bool operator==(const SiteSearchExcerptRun &) const = default;
};

// Stateless rules that turn page hits into rows. They never fail: an unusable input gives no row
// or a default value.
namespace SiteSearch {

// The web service's root address (its issuer with the path "/"); only addresses on its scheme,
// host and port become rows.
QUrl site();
// The host shown in the texts that name the web service.
QString host();

QStringList normalizedWords(const QString &text);
QString decodeEntities(const QString &text);
QString filename(const QString &address);
std::map<QString, QString> categoryLabels();
QString categoryLabel(const QString &address);
std::optional<SiteSearchPage> filter(const SiteSearchPage &page, SiteSearchCategory category);
std::optional<SiteSearchPage::Section> bestSection(const SiteSearchPage &page,
                                                   const QString &query);
std::optional<QUrl> resolve(const QString &address, const QString &highlight);
std::optional<SiteSearchResult> result(const SiteSearchPage &page, const QString &query);
QList<SiteSearchExcerptRun> excerpt(const QString &raw);

// The same scheme, host and port as the site root.
bool onSite(const QUrl &absolute);

} // namespace SiteSearch

} // namespace lumetra
