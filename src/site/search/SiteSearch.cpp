/*
 * Turns site search pages into rows ready to show. A page first goes through the category filter,
 * which may drop it, trim its sections or set its label. It is then made into a result by picking
 * the section closest to the query, resolving its address against the configured site and choosing
 * a title, category and excerpt. Excerpt markup is split separately into plain and highlighted
 * runs. The site's root is read from the settings at each call, while the category table is built
 * once and shared.
 */
#include "site/search/SiteSearch.h"

#include "model/L10n.h"
#include "site/account/SiteOAuthConfiguration.h"

#include <QRegularExpression>
#include <QSettings>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The raw value is returned untranslated and the label goes through translation. The files are
// compared whole with what filename() extracts from a page's address.
struct CategoryRow
{
    SiteSearchCategory category;
    const char16_t *raw;
    const char16_t *label;
    QStringList files;
};

// A file may belong to several categories: competencies.php is listed under both competencies and
// references. The row for all has no files because filter() accepts every page before looking at
// them.
const QList<CategoryRow> &categoryRows()
{
    static const QList<CategoryRow> rows{
        {SiteSearchCategory::all, u"all", u"Tout", {}},
        {SiteSearchCategory::help, u"help", u"Aide", {u"help.php"_s}},
        {SiteSearchCategory::models, u"models", u"Modèles", {u"models.php"_s}},
        {SiteSearchCategory::scenarios,
         u"scenarios",
         u"Scénarios partagés",
         {u"view.php"_s, u"share.php"_s}},
        {SiteSearchCategory::competencies,
         u"competencies",
         u"Compétences",
         {u"competencies.php"_s}},
        {SiteSearchCategory::prompts, u"prompts", u"Prompts", {u"prompts.php"_s}},
        {SiteSearchCategory::references,
         u"references",
         u"Références",
         {u"bloom.php"_s, u"cadre-conversationnel.php"_s, u"learning-design.php"_s,
          u"competencies.php"_s}},
        {SiteSearchCategory::other,
         u"other",
         u"Autres pages",
         {u"index.php"_s, u"about.php"_s, u"news.php"_s, u"conditions-utilisation.php"_s,
          u"mentions-legales.php"_s, u"politique-confidentialite.php"_s}},
    };
    return rows;
}

// The category's numeric value is the row's index, so the rows must stay in the order of the
// enumerators.
const CategoryRow &rowOf(SiteSearchCategory category)
{
    return categoryRows()[qsizetype(category)];
}

// Nothing replaces a removed tag, so a word partly wrapped in a highlight is whole again:
// "<mark>AI</mark>AS" becomes "AIAS".
QString withoutTags(const QString &html)
{
    static const QRegularExpression tag(u"<[^>]*>"_s);
    return QString(html).remove(tag);
}

// The word boundaries keep "AIAS" from matching inside a longer word, and the Unicode option makes
// accented letters count as part of a word.
bool mentionsAIAS(const QString &title, const QString &excerpt)
{
    static const QRegularExpression aias(u"\\bAIAS\\b|AI Assessment Scale"_s,
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::UseUnicodePropertiesOption);
    return aias.match(title + u' ' + withoutTags(excerpt)).hasMatch();
}

// Takes the text between "&" and ";": "#x41" and "#65" both give "A". A bare "#x" falls to the
// decimal branch, where "x" fails to parse.
std::optional<char32_t> numericEntity(QStringView name)
{
    bool ok = false;
    uint value = 0;
    if (name.size() > 2 && (name.startsWith(u"#x") || name.startsWith(u"#X")))
        value = name.mid(2).toUInt(&ok, 16);
    else if (name.size() > 1 && name.startsWith(u'#'))
        value = name.mid(1).toUInt(&ok, 10);
    else
        return std::nullopt;
    // Surrogates and values past the end of Unicode are not characters; refusing them makes
    // decodeEntities() leave the source text as it is.
    if (!ok || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return char32_t(value);
}

// Names are matched with their case, so "amp" is known and "AMP" is not.
std::optional<QString> namedEntity(QStringView name)
{
    static const std::map<QString, QString> names{
        {u"amp"_s, u"&"_s},
        {u"lt"_s, u"<"_s},
        {u"gt"_s, u">"_s},
        {u"quot"_s, u"\""_s},
        {u"apos"_s, u"'"_s},
        {u"nbsp"_s, QString(QChar(0xA0))},
        {u"hellip"_s, QString(QChar(0x2026))},
    };
    const auto found = names.find(name.toString());
    if (found == names.end())
        return std::nullopt;
    return found->second;
}

} // namespace

const QList<SiteSearchCategory> &siteSearchCategories()
{
    static const QList<SiteSearchCategory> all = [] {
        QList<SiteSearchCategory> list;
        for (const CategoryRow &row : categoryRows())
            list.append(row.category);
        return list;
    }();
    return all;
}

QString rawValue(SiteSearchCategory category) { return QString::fromUtf16(rowOf(category).raw); }

// The table holds the French text; translating here, at each call, keeps a translation from being
// frozen in the static rows.
QString label(SiteSearchCategory category)
{
    return L10n::tr(QString::fromUtf16(rowOf(category).label));
}

QStringList files(SiteSearchCategory category) { return rowOf(category).files; }

namespace SiteSearch {

// The issuer's own path is replaced by "/", so that a relative address such as "view.php" resolves
// from the root of the site.
QUrl site()
{
    QUrl root = SiteOAuthConfiguration::fromSettings(QSettings()).issuer;
    root.setPath(u"/"_s);
    return root;
}

QString host() { return site().host(); }

// An address without a port counts as 443 on both sides, so writing the default HTTPS port or
// omitting it compares equal.
bool onSite(const QUrl &absolute)
{
    const QUrl root = site();
    return absolute.scheme() == root.scheme() && absolute.host() == root.host() &&
           absolute.port(443) == root.port(443);
}

// Splits on whatever is neither letter nor digit and drops words of one character: "L'Évaluation"
// gives only "evaluation".
QStringList normalizedWords(const QString &text)
{
    // Case and diacritics folded, as the French locale compares "Évaluation" and "evaluation".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const char32_t c : decomposed.toUcs4()) {
        // Decomposition has turned "é" into "e" and a combining accent; skipping the accent leaves
        // the bare letter.
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            continue;
        folded.append(QString::fromUcs4(&c, 1));
    }
    folded = L10n::frenchLocale().toLower(folded).toCaseFolded();
    QStringList words;
    QString word;
    // Counts code points, since a single character outside the basic plane already takes two
    // QChars in the word.
    qsizetype length = 0;
    const auto flush = [&] {
        if (length >= 2)
            words.append(word);
        word.clear();
        length = 0;
    };
    for (const char32_t c : folded.toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            word.append(QString::fromUcs4(&c, 1));
            ++length;
        } else {
            flush();
        }
    }
    // The last word has no separator after it to flush it.
    flush();
    return words;
}

// Decodes in a single pass, without reading its own output again: "&amp;lt;" becomes "&lt;", not
// "<".
QString decodeEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0) {
            out.append(QStringView(text).mid(i));
            break;
        }
        out.append(QStringView(text).mid(i, amp - i));
        const qsizetype semicolon = text.indexOf(u';', amp + 1);
        // The limit keeps a stray "&" from pairing with a distant semicolon. The longest decimal
        // code point, "&#1114111;", has a distance of 9 and fits.
        if (semicolon > amp && semicolon - amp <= 10) {
            const QStringView name = QStringView(text).mid(amp + 1, semicolon - amp - 1);
            if (const std::optional<char32_t> c = numericEntity(name)) {
                out.append(QString::fromUcs4(&*c, 1));
                i = semicolon + 1;
                continue;
            }
            if (const std::optional<QString> named = namedEntity(name)) {
                out.append(*named);
                i = semicolon + 1;
                continue;
            }
        }
        // Only the "&" is consumed when nothing was decoded, so an entity just after it is still
        // found: "&x&lt;" gives "&x<".
        out.append(u'&');
        i = amp + 1;
    }
    return out;
}

// Query and fragment are ignored: "view.php?id=3#a" gives "view.php". An empty or malformed
// address, or one with no path beyond "/", counts as the index page. The host is not checked here;
// resolve() does that.
QString filename(const QString &address)
{
    const QUrl relative(address, QUrl::StrictMode);
    if (!relative.isValid())
        return u"index.php"_s;
    const QStringList pieces = site().resolved(relative).path().split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? u"index.php"_s : pieces.last();
}

std::map<QString, QString> categoryLabels()
{
    return {
        {u"view.php"_s, L10n::tr(u"Scénarios partagés"_s)},
        {u"share.php"_s, L10n::tr(u"Scénarios partagés"_s)},
        {u"index.php"_s, L10n::tr(u"Accueil"_s)},
        {u"about.php"_s, L10n::tr(u"À propos"_s)},
        {u"news.php"_s, L10n::tr(u"Nouveautés"_s)},
        {u"bloom.php"_s, L10n::tr(u"Taxonomie de Bloom"_s)},
        {u"cadre-conversationnel.php"_s, L10n::tr(u"Cadre conversationnel"_s)},
        {u"competencies.php"_s, L10n::tr(u"Compétences"_s)},
        {u"help.php"_s, L10n::tr(u"Aide"_s)},
        {u"learning-design.php"_s, L10n::tr(u"Learning design"_s)},
        {u"conditions-utilisation.php"_s, L10n::tr(u"Conditions et licences"_s)},
        {u"mentions-legales.php"_s, L10n::tr(u"Informations légales"_s)},
        {u"models.php"_s, L10n::tr(u"Modèles"_s)},
        {u"politique-confidentialite.php"_s, L10n::tr(u"Confidentialité"_s)},
        {u"prompts.php"_s, L10n::tr(u"Prompts"_s)},
    };
}

// A file without a label gets the site's name, whereas an unreadable address is labelled as the
// home page through filename().
QString categoryLabel(const QString &address)
{
    const std::map<QString, QString> labels = categoryLabels();
    const auto found = labels.find(filename(address));
    return found == labels.end() ? u"Lumetra"_s : found->second;
}

// Returns nothing when the page is outside the category. The help page is a special case under
// references: it is kept only for what it says about AIAS, with its other sections removed from
// the copy.
std::optional<SiteSearchPage> filter(const SiteSearchPage &page, SiteSearchCategory category)
{
    if (category == SiteSearchCategory::all)
        return page;
    const QString file = filename(page.url);
    if (files(category).contains(file))
        return page;
    if (category != SiteSearchCategory::references || file != u"help.php"_s)
        return std::nullopt;
    SiteSearchPage kept = page;
    kept.sections.clear();
    for (const SiteSearchPage::Section &section : page.sections) {
        if (mentionsAIAS(section.title, section.excerpt))
            kept.sections.append(section);
    }
    // With no section left, the page still stays if its own title or excerpt mentions AIAS.
    if (kept.sections.isEmpty() && !mentionsAIAS(page.title, page.excerpt))
        return std::nullopt;
    // result() prefers this label to the one derived from the file, so filtering has to come
    // before it.
    kept.label = u"AIAS"_s;
    return kept;
}

// Scores each section by how many query words its title contains. For "évaluation formative", the
// title "Évaluation" scores 1 and "Évaluation formative" 2. A tie keeps the earlier section, and
// with no match at all the first one is returned.
std::optional<SiteSearchPage::Section> bestSection(const SiteSearchPage &page, const QString &query)
{
    if (page.sections.isEmpty())
        return std::nullopt;
    const QStringList wanted = normalizedWords(query);
    qsizetype bestScore = 0;
    const SiteSearchPage::Section *best = nullptr;
    for (const SiteSearchPage::Section &section : page.sections) {
        const QStringList words = normalizedWords(section.title);
        qsizetype score = 0;
        for (const QString &word : wanted)
            score += words.contains(word) ? 1 : 0;
        if (score > bestScore) {
            bestScore = score;
            best = &section;
        }
    }
    return best ? *best : page.sections.first();
}

std::optional<QUrl> resolve(const QString &address, const QString &highlight)
{
    const QUrl relative(address, QUrl::StrictMode);
    if (!relative.isValid())
        return std::nullopt;
    QUrl url = site().resolved(relative);
    // Checked after resolving, because an absolute address or one starting with "//" replaces the
    // site's host.
    if (!url.isValid() || !onSite(url))
        return std::nullopt;
    QUrlQuery items(url);
    // Drops a highlight already in the address so that only the new one remains:
    // "view.php?id=3&highlight=a" with "b c" ends in "id=3&highlight=b%20c". A fragment is left in
    // place.
    items.removeAllQueryItems(u"highlight"_s);
    QString query = items.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += u'&';
    // Encoded here, so that "&", "=", "+" and "#" in the text stay part of the value; written
    // with its "=" even when empty.
    query += u"highlight="_s + QString::fromLatin1(QUrl::toPercentEncoding(highlight));
    url.setQuery(query, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<SiteSearchResult> result(const SiteSearchPage &page, const QString &query)
{
    const std::optional<SiteSearchPage::Section> section = bestSection(page, query);
    // The section's title is used only when the link leads to that section; otherwise the row
    // opens the page and carries the page's title. The excerpt comes from the section either way.
    const bool anchored = section && (section->anchor || section->url.contains(u'#'));
    const QString address = section && !section->url.isEmpty() ? section->url : page.url;
    const std::optional<QUrl> url = resolve(address, query);
    if (!url)
        return std::nullopt;
    SiteSearchResult row;
    // Each call makes a new id, so the same page built twice gives rows with different ids.
    row.id = QUuid::createUuid();
    row.title = anchored && !section->title.isEmpty() ? section->title : page.title;
    if (row.title.isEmpty())
        row.title = L10n::tr(u"Page sans titre"_s);
    row.category = page.label ? *page.label : categoryLabel(page.url);
    row.excerpt = section ? section->excerpt : page.excerpt;
    row.url = *url;
    return row;
}

// Cuts the text at its tags: "a <mark>b</mark> c" gives "a ", a highlighted "b" and " c". Entities
// are decoded after the cut, so an escaped "&lt;mark&gt;" shows as text and does not start a
// highlight.
QList<SiteSearchExcerptRun> excerpt(const QString &raw)
{
    // Keeps a link's text and drops its target. The closing parenthesis is optional, so a link cut
    // off at the end of an excerpt is reduced too.
    static const QRegularExpression link(u"\\[([^\\]]*)\\]\\([^)\\s]*\\)?"_s);
    QString text = raw;
    text.replace(link, u"\\1"_s);
    text.remove(u"**"_s);
    text.replace(u'\n', u' ');
    QList<SiteSearchExcerptRun> runs;
    bool highlighted = false;
    const auto append = [&](QStringView segment) {
        if (!segment.isEmpty())
            runs.append({decodeEntities(segment.toString()), highlighted});
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'<', i);
        if (open < 0) {
            append(QStringView(text).mid(i));
            break;
        }
        append(QStringView(text).mid(i, open - i));
        const qsizetype close = text.indexOf(u'>', open + 1);
        // A "<" that is never closed is ordinary text, so the rest is kept with it.
        if (close < 0) {
            append(QStringView(text).mid(open));
            break;
        }
        QStringView tag = QStringView(text).mid(open + 1, close - open - 1);
        while (!tag.isEmpty() && (tag.front() == u' ' || tag.front() == u'\t'))
            tag = tag.mid(1);
        while (!tag.isEmpty() && (tag.back() == u' ' || tag.back() == u'\t'))
            tag.chop(1);
        const QString name = tag.toString().toLower();
        // Accepts attributes after the name. Other tags vanish without changing the highlight, and
        // since it is a simple flag, one closing tag ends it even after nested openings.
        if (name == u"mark"_s || name.startsWith(u"mark "_s))
            highlighted = true;
        else if (name == u"/mark"_s)
            highlighted = false;
        i = close + 1;
    }
    return runs;
}

} // namespace SiteSearch

} // namespace lumetra
