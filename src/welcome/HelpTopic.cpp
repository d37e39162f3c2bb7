/*
 * Answers what the help window and menu ask about topics: page stem, title, address and search
 * hits, with one table behind most of it. A page path is built from the topic's stem and the
 * language, and both the addresses and the searched text start from that path. Searching folds
 * query, titles and page text in the same way, then asks that every word occur somewhere. Pages
 * are cut into sections on first use and stay in a cache shared by later searches.
 */
#include "welcome/HelpTopic.h"

#include "model/L10n.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// One row per topic. The title is the French text handed to L10n::tr when it is asked for, so the
// table itself holds nothing translated.
struct TopicInfo
{
    HelpTopic topic;
    const char16_t *page;
    const char16_t *title;
};

// The row order is the order of all(), and so of the help menu's items and of the search hits. The
// first row also stands in for a topic that has none.
constexpr TopicInfo kTopics[] = {
    {HelpTopic::start, u"premiers-pas", u"Premiers pas"},
    {HelpTopic::formatting, u"mise-en-forme", u"Mise en forme du texte"},
    {HelpTopic::board, u"tableau-et-grille", u"Tableau et grille"},
    {HelpTopic::parameters, u"parametres-et-analyse", u"Paramètres et analyse"},
    {HelpTopic::importExport, u"import-export", u"Importer et exporter"},
    {HelpTopic::assistant, u"assistant", u"L’assistant IA"},
    {HelpTopic::account, u"compte-et-synchronisation", u"Compte et synchronisation"},
    {HelpTopic::privacy, u"confidentialite", u"Confidentialité"},
    {HelpTopic::legal, u"mentions-legales", u"Mentions légales"},
};

// Returns a reference in every case, so callers need no check. An enumerator added without a row
// would quietly get the page and title of the start topic.
const TopicInfo &info(HelpTopic topic)
{
    for (const TopicInfo &entry : kTopics) {
        if (entry.topic == topic)
            return entry;
    }
    return kTopics[0];
}

// Decomposing splits "É" into "E" and a combining accent; dropping the accent and folding case
// leaves "e". simplified() then makes each run of spaces or line breaks one space, so "  Étape\n
// Clé" becomes "etape cle".
QString folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    return result.toCaseFolded().simplified();
}

// A stretch of a page that a search hit can point to. An empty anchor marks the intro; the heading
// keeps its case and accents because it is shown to the user.
struct Section
{
    QString anchor;
    QString heading;
    QString text; // folded
};

// A page cut at its <h2 id="…"> headings; the text before the first one is the page's intro.
QList<Section> sections(HelpTopic topic, const QString &language)
{
    // Keyed by path, not by language, so languages that fall back to the same French page share
    // one entry.
    static QHash<QString, QList<Section>> cache;
    const QString path = HelpTopics::resourcePath(topic, language);
    const auto found = cache.constFind(path);
    if (found != cache.constEnd())
        return *found;
    // A page that cannot be opened counts as empty text: it yields a single intro section without
    // words, and that result is cached too.
    QFile file(path);
    const QString html =
        file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    static const QRegularExpression body(u"<main[^>]*>(.*)</main>"_s,
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression heading(u"<h2 id=\"([a-z0-9-]+)\"[^>]*>(.*?)</h2>"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch main = body.match(html);
    // Only the <main> element is searched, which keeps text outside it out of the hits; a page
    // without one is taken whole.
    const QString content = main.hasMatch() ? main.captured(1) : html;
    QList<Section> result;
    qsizetype from = 0;
    Section current;
    // Ends the open section at the given offset and stores it. `from` is the start of the
    // section's own heading, so the heading's words are searched along with its text.
    auto close = [&](qsizetype until) {
        current.text =
            folded(QTextDocumentFragment::fromHtml(content.mid(from, until - from)).toPlainText());
        result.append(current);
    };
    // With headings at offsets 40 and 90 in 200 characters, the sections are 0–40 (intro), 40–90
    // and 90–200. Each heading closes the section before it, and the last one is closed after the
    // loop.
    QRegularExpressionMatchIterator it = heading.globalMatch(content);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        close(match.capturedStart());
        current = Section{match.captured(1),
                          QTextDocumentFragment::fromHtml(match.captured(2)).toPlainText(),
                          {}};
        from = match.capturedStart();
    }
    close(content.size());
    cache.insert(path, result);
    return result;
}

} // namespace

QList<HelpTopic> HelpTopics::all()
{
    QList<HelpTopic> topics;
    for (const TopicInfo &entry : kTopics)
        topics.append(entry.topic);
    return topics;
}

QList<HelpTopic> HelpTopics::legal() { return {HelpTopic::privacy, HelpTopic::legal}; }

QString HelpTopics::pageName(HelpTopic topic) { return QString::fromUtf16(info(topic).page); }

// The reverse of pageName(): "premiers-pas" gives the start topic. The match is exact, case
// included, and an unknown stem gives nothing instead of the start topic.
std::optional<HelpTopic> HelpTopics::fromPageName(const QString &page)
{
    for (const TopicInfo &entry : kTopics) {
        if (page == QStringView(entry.page))
            return entry.topic;
    }
    return std::nullopt;
}

std::optional<HelpTopic> HelpTopics::fromIdentifier(const QString &identifier)
{
    // Kept apart from kTopics, so a new topic needs a row here as well or its identifier will not
    // be found.
    static constexpr std::pair<HelpTopic, const char16_t *> identifiers[] = {
        {HelpTopic::start, u"start"},
        {HelpTopic::formatting, u"formatting"},
        {HelpTopic::board, u"board"},
        {HelpTopic::parameters, u"parameters"},
        {HelpTopic::importExport, u"importExport"},
        {HelpTopic::assistant, u"assistant"},
        {HelpTopic::account, u"account"},
        {HelpTopic::privacy, u"privacy"},
        {HelpTopic::legal, u"legal"},
    };
    for (const auto &[topic, name] : identifiers) {
        if (identifier == QStringView(name))
            return topic;
    }
    return std::nullopt;
}

QString HelpTopics::title(HelpTopic topic)
{
    return L10n::tr(QString::fromUtf16(info(topic).title));
}

QString HelpTopics::resourcePath(HelpTopic topic, const QString &language)
{
    const QString stem = u":/Web/"_s + pageName(topic);
    // Only the English variant is tested for existence; the French path is returned unchecked, and
    // reading it may then fail.
    if (language == u"en"_s && QFile::exists(stem + u".en.html"_s))
        return stem + u".en.html"_s;
    return stem + u".html"_s;
}

QUrl HelpTopics::url(HelpTopic topic, const QString &anchor, const QString &language)
{
    QUrl url;
    url.setScheme(u"qrc"_s);
    // Drops the leading colon of the resource path: ":/Web/assistant.html" becomes
    // "qrc:/Web/assistant.html".
    url.setPath(resourcePath(topic, language).mid(1));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

// The prefix alone would accept "qrc:/Web/../other.html", which leads out of the folder, so a path
// with a parent step is refused too.
bool HelpTopics::isHelpPage(const QUrl &url)
{
    return url.scheme() == u"qrc"_s && url.host().isEmpty() && url.path().startsWith(u"/Web/"_s) &&
           !url.path().contains(u"/../"_s);
}

QList<HelpTopics::SearchHit> HelpTopics::search(const QString &query, const QString &language)
{
    const QStringList words = folded(query).split(u' ', Qt::SkipEmptyParts);
    QList<SearchHit> hits;
    // std::all_of is true for an empty range, so without this return a blank query would match
    // every title and section.
    if (words.isEmpty())
        return hits;
    auto holdsAll = [&](const QString &text) {
        // Words match as substrings, in any order: "form" finds "formules".
        return std::all_of(words.begin(), words.end(),
                           [&](const QString &word) { return text.contains(word); });
    };
    // title() takes no language argument, so the scope must last while titles are compared for
    // them to be in the language searched.
    const L10n::Scope scope(language);
    for (HelpTopic topic : all()) {
        if (holdsAll(folded(title(topic))))
            hits.append({topic, {}, {}});
        for (const Section &section : sections(topic, language)) {
            // The intro has no anchor to scroll to, so words found only there give no hit.
            if (!section.anchor.isEmpty() && holdsAll(section.text))
                hits.append({topic, section.anchor, section.heading});
        }
    }
    return hits;
}

} // namespace lumetra
