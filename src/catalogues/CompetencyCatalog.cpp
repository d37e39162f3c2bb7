/*
 * Loads the competency catalogue and answers filter, grouping and label queries on it. load()
 * reads and decodes the file; fromJSON() fills the framework and competency lists in file order
 * and then calls buildIndexes(), on which the look-ups and the text search depend. matching()
 * filters the competencies, using a search index built at the first search that has words, and
 * sections() arranges such a list under its frameworks and groups. Ids pass through canonicalKey()
 * both when stored in a hash and when looked up, and catalogue text and query both pass through
 * folded(); changing one side alone would break the matches.
 */
#include "catalogues/CompetencyCatalog.h"

#include "catalogues/CatalogDecoding.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

namespace CD = CatalogDecoding;

CompetencyCatalog::Group decodeGroup(const JSONValue &value, const QString &path)
{
    const JSONObject &o = CD::object(value, path);
    // The values are matched to Group's fields by position, so this order must follow the
    // declaration. Braces also evaluate left to right: with several keys missing, the first one
    // here is reported.
    return {CD::requiredString(o, u"id"_s, path), CD::requiredString(o, u"labelFr"_s, path),
            CD::optionalString(o, u"labelEn"_s, path), CD::requiredString(o, u"sourceUrl"_s, path)};
}

CompetencyCatalog::Framework decodeFramework(const JSONValue &value, const QString &path)
{
    const JSONObject &o = CD::object(value, path);
    CompetencyCatalog::Framework framework;
    framework.id = CD::requiredString(o, u"id"_s, path);
    framework.labelFr = CD::requiredString(o, u"labelFr"_s, path);
    framework.labelEn = CD::optionalString(o, u"labelEn"_s, path);
    const QString groupsPath = CD::member(path, u"groups"_s);
    const JSONArray &groups = CD::requiredArray(o, u"groups"_s, path);
    // Each group carries its full path, so an error reads like "frameworks[0].groups[2].labelFr".
    for (qsizetype i = 0; i < groups.size(); ++i)
        framework.groups.append(decodeGroup(groups.at(i), CD::element(groupsPath, i)));
    framework.sourceUrl = CD::requiredString(o, u"sourceUrl"_s, path);
    return framework;
}

CompetencyCatalog::Competency decodeCompetency(const JSONValue &value, const QString &path)
{
    const JSONObject &o = CD::object(value, path);
    CompetencyCatalog::Competency c;
    c.id = CD::requiredString(o, u"id"_s, path);
    // Neither this id nor the group id is checked against the frameworks. An unknown one is
    // tolerated later: the search index leaves the labels blank, context() and shortLabel() fall
    // back, and sections() omits the competency.
    c.frameworkId = CD::requiredString(o, u"frameworkId"_s, path);
    c.groupId = CD::requiredString(o, u"groupId"_s, path);
    c.code = CD::requiredString(o, u"code"_s, path);
    c.labelFr = CD::requiredString(o, u"labelFr"_s, path);
    c.labelEn = CD::optionalString(o, u"labelEn"_s, path);
    c.aliases = CD::optionalStrings(o, u"aliases"_s, path);
    c.descriptionFr = CD::requiredString(o, u"descriptionFr"_s, path);
    c.descriptionEn = CD::optionalString(o, u"descriptionEn"_s, path);
    c.sourceUrl = CD::requiredString(o, u"sourceUrl"_s, path);
    return c;
}

QString picked(const QString &french, const std::optional<QString> &english)
{
    return L10n::pick(french, english.value_or(QString()));
}

// Covers the three Unicode mark categories, which is where accents land once folded() has split
// them from their letters.
bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Code points of a UTF-16 text; an unpaired surrogate stands for itself.
template <typename F> void forEachCodePoint(QStringView text, F &&body)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end is not read past. A valid pair uses up two units, hence the extra increment: "a"
        // followed by an emoji is three units but two calls.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        body(c);
    }
}

void appendCodePoint(QString &out, char32_t c)
{
    // Code points above U+FFFF need two UTF-16 units; the plain cast below would cut them short.
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
}

// Maximal runs of letters and numbers.
QSet<QString> wordsOf(const QString &text)
{
    // Any other character ends a word and is dropped: "l'eau" gives "l" and "eau".
    QSet<QString> words;
    QString word;
    forEachCodePoint(text, [&](char32_t c) {
        if (QChar::isLetterOrNumber(c)) {
            appendCodePoint(word, c);
        } else if (!word.isEmpty()) {
            words.insert(word);
            word.clear();
        }
    });
    // The last word has no separator after it to store it, so it is added here.
    if (!word.isEmpty())
        words.insert(word);
    return words;
}

// Splits at white space only, unlike wordsOf(), so punctuation stays in the word: "l'eau" remains
// one query word, which matching() looks for as a piece of text. Leading or repeated spaces
// produce no empty words, and a blank query gives an empty list.
QStringList queryWords(const QString &foldedQuery)
{
    QStringList words;
    QString word;
    forEachCodePoint(foldedQuery, [&](char32_t c) {
        if (QChar::isSpace(c)) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            appendCodePoint(word, c);
        }
    });
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// At most two code points, all letters: matched against whole words only.
bool isShortLetterWord(const QString &word)
{
    // "ia" counts as short, so it does not match inside "social"; "c2" contains a digit and "eau"
    // has three letters, so both may match anywhere in the text.
    int count = 0;
    bool letters = true;
    forEachCodePoint(word, [&](char32_t c) {
        ++count;
        letters = letters && QChar::isLetter(c);
    });
    return count <= 2 && letters;
}

} // namespace

QString CompetencyCatalog::groupKey(const QString &frameworkId, const QString &groupId)
{
    // The framework is part of the key because a group is looked up within its framework: two
    // frameworks may use the same group id.
    return canonicalKey(frameworkId) + u':' + canonicalKey(groupId);
}

QString CompetencyCatalog::folded(const QString &text)
{
    // Decomposing splits an accented letter into base letter and mark, so that the mark can be
    // dropped: "É" becomes "E" plus an accent, then "E", and "e" after case folding.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    forEachCodePoint(decomposed, [&](char32_t c) {
        if (!isMark(c))
            appendCodePoint(stripped, c);
    });
    // Recomposed because decomposition also splits characters that contain no marks, such as
    // Hangul syllables.
    QString result = stripped.toCaseFolded().normalized(QString::NormalizationForm_C);
    // A typed straight apostrophe has to find the typographic one of the catalogue texts, and the
    // reverse.
    result.replace(u'\u2019', u'\'');
    return result;
}

CompetencyCatalog CompetencyCatalog::fromJSON(const JSONValue &root)
{
    const JSONObject &o = CD::object(root, QString());
    CompetencyCatalog catalog;
    const JSONArray &frameworks = CD::requiredArray(o, u"frameworks"_s, QString());
    for (qsizetype i = 0; i < frameworks.size(); ++i)
        catalog.frameworks.append(
            decodeFramework(frameworks.at(i), CD::element(u"frameworks"_s, i)));
    const JSONArray &competencies = CD::requiredArray(o, u"competencies"_s, QString());
    for (qsizetype i = 0; i < competencies.size(); ++i)
        catalog.competencies.append(
            decodeCompetency(competencies.at(i), CD::element(u"competencies"_s, i)));
    // Has to come last: the indexes are filled from both lists as they stand at this moment.
    catalog.buildIndexes();
    return catalog;
}

CompetencyCatalog CompetencyCatalog::decode(QByteArrayView bytes)
{
    return fromJSON(JSONValue::parse(bytes));
}

CatalogResult<CompetencyCatalog> CompetencyCatalog::load(const QString &path)
{
    // Reading, parsing and decoding errors are all caught here and kept in the result, so callers
    // meet them through CatalogResult and not as an exception from load().
    try {
        const QByteArray bytes = CD::readFile(
            path, L10n::tr(u"Le catalogue de compétences est absent de l’application."_s));
        return CatalogResult<CompetencyCatalog>::success(decode(bytes));
    } catch (...) {
        return CatalogResult<CompetencyCatalog>::failure(std::current_exception());
    }
}

const CatalogResult<CompetencyCatalog> &CompetencyCatalog::shared()
{
    // Loaded at the first call; C++ guarantees a single initialisation even when threads call
    // together. The reference stays valid until the program exits.
    static const CatalogResult<CompetencyCatalog> result = load(u":/competencies.json"_s);
    return result;
}

void CompetencyCatalog::buildIndexes()
{
    competenciesByID.reserve(competencies.size());
    for (const Competency &c : std::as_const(competencies)) {
        const QString key = canonicalKey(c.id);
        // When an id is repeated, the first entry in file order keeps the key; the same holds for
        // the frameworks below.
        if (!competenciesByID.contains(key))
            competenciesByID.insert(key, c);
    }
    for (const Framework &f : std::as_const(frameworks)) {
        const QString key = canonicalKey(f.id);
        if (!frameworksByID.contains(key))
            frameworksByID.insert(key, f);
        for (const Group &g : f.groups)
            groupsByKey.insert(groupKey(f.id, g.id), g);
    }
    // hasSearchIndex() and searchIndex() dereference this cache to lock its mutex, so it must
    // exist before either is called. The index itself is left for the first search.
    m_searchCache = std::make_shared<SearchIndexCache>();
}

bool CompetencyCatalog::hasSearchIndex() const
{
    QMutexLocker lock(&m_searchCache->mutex);
    return m_searchCache->entries != nullptr;
}

CompetencyCatalog::SearchIndex CompetencyCatalog::buildSearchIndex() const
{
    SearchIndex index;
    index.reserve(competencies.size());
    for (const Competency &c : competencies) {
        const auto framework = frameworksByID.constFind(canonicalKey(c.frameworkId));
        const auto group = groupsByKey.constFind(groupKey(c.frameworkId, c.groupId));
        const bool hasFramework = framework != frameworksByID.cend();
        const bool hasGroup = group != groupsByKey.cend();
        // Both languages go in whatever the interface language, so a search in French or English
        // finds the competency. The framework and group labels are included too: typing a
        // framework's name finds its competencies.
        const QStringList parts = {
            c.id,
            c.code,
            c.labelFr,
            c.labelEn.value_or(QString()),
            c.descriptionFr,
            c.descriptionEn.value_or(QString()),
            c.aliases.value_or(QStringList()).join(u' '),
            hasFramework ? framework->labelFr : QString(),
            hasFramework ? framework->labelEn.value_or(QString()) : QString(),
            hasGroup ? group->labelFr : QString(),
            hasGroup ? group->labelEn.value_or(QString()) : QString(),
        };
        SearchEntry entry;
        entry.text = folded(parts.join(u' '));
        // Taken from the folded text, so that the words compare equal to those of a folded query.
        entry.words = wordsOf(entry.text);
        index.insert(canonicalKey(c.id), std::move(entry));
    }
    return index;
}

std::shared_ptr<const CompetencyCatalog::SearchIndex> CompetencyCatalog::searchIndex() const
{
    {
        // The inner scope releases the mutex before the index is built; holding it would block
        // other callers during the build, and locking it again below would deadlock if it is not
        // recursive.
        QMutexLocker lock(&m_searchCache->mutex);
        if (m_searchCache->entries)
            return m_searchCache->entries;
    }
    // Built outside the lock: two first searches may both build it; the results are equal.
    auto built = std::make_shared<const SearchIndex>(buildSearchIndex());
    QMutexLocker lock(&m_searchCache->mutex);
    // A second builder replaces the first one's index. Readers of the earlier one are not
    // disturbed, since they hold it through their own shared pointer.
    m_searchCache->entries = built;
    return built;
}

// An empty framework or group id means no filter on it. For the selection, nullopt means no
// filter, while an empty set lets nothing through. The result keeps the catalogue's order.
QList<CompetencyCatalog::Competency>
CompetencyCatalog::matching(const QString &frameworkID, const QString &groupID,
                            const QString &search,
                            const std::optional<QSet<QString>> &selectedIDs) const
{
    const QStringList words = queryWords(folded(search));
    std::shared_ptr<const SearchIndex> index;
    // A blank search leaves the index null: it is not built, and the text test below is skipped.
    if (!words.isEmpty())
        index = searchIndex();
    QList<bool> shortWord;
    // Worked out once per word here, not again for every competency.
    shortWord.reserve(words.size());
    for (const QString &word : words)
        shortWord.append(isShortLetterWord(word));

    std::optional<QSet<QString>> selected;
    if (selectedIDs) {
        selected.emplace();
        for (const QString &id : *selectedIDs)
            selected->insert(canonicalKey(id));
    }

    QList<Competency> result;
    for (const Competency &c : competencies) {
        if (!frameworkID.isEmpty() && !canonicallyEqual(frameworkID, c.frameworkId))
            continue;
        if (!groupID.isEmpty() && !canonicallyEqual(groupID, c.groupId))
            continue;
        const QString key = canonicalKey(c.id);
        if (selected && !selected->contains(key))
            continue;
        if (index) {
            const auto entry = index->constFind(key);
            if (entry != index->cend()) {
                bool all = true;
                // Every word must match, in any order, and the loop stops at the first that fails.
                // "IA éthique" becomes "ia" and "ethique": "ia" must be a whole word of the entry,
                // while "ethique" may also be found inside "bioethique".
                for (qsizetype i = 0; i < words.size() && all; ++i)
                    all = shortWord[i] ? entry->words.contains(words[i])
                                       : entry->text.contains(words[i]);
                if (!all)
                    continue;
            }
        }
        result.append(c);
    }
    return result;
}

QList<CompetencyCatalog::DomainSection>
CompetencyCatalog::sections(const QList<Competency> &list) const
{
    // Sorted into buckets first, so that the catalogue, not `list`, decides the order of the
    // sections. Inside a section the competencies keep the order of `list`.
    QHash<QString, QList<Competency>> byFramework;
    for (const Competency &c : list)
        byFramework[canonicalKey(c.frameworkId)].append(c);

    QList<DomainSection> result;
    for (const Framework &f : frameworks) {
        const auto found = byFramework.constFind(canonicalKey(f.id));
        // Frameworks without a competency in the list give no section, and neither do empty groups
        // below.
        if (found == byFramework.cend())
            continue;
        QHash<QString, QList<Competency>> byGroup;
        for (const Competency &c : *found)
            byGroup[canonicalKey(c.groupId)].append(c);
        for (const Group &g : f.groups) {
            const auto members = byGroup.constFind(canonicalKey(g.id));
            if (members != byGroup.cend() && !members->isEmpty())
                result.append({f, g, *members});
        }
    }
    return result;
}

QString CompetencyCatalog::context(const Competency &competency) const
{
    const auto framework = frameworksByID.constFind(canonicalKey(competency.frameworkId));
    // An unknown framework shows its raw id, without looking for a group. An unknown group only
    // drops the part after the dot, leaving the framework's label.
    if (framework == frameworksByID.cend())
        return competency.frameworkId;
    QString label = picked(framework->labelFr, framework->labelEn);
    const auto group = groupsByKey.constFind(groupKey(competency.frameworkId, competency.groupId));
    if (group != groupsByKey.cend())
        label += u" · "_s + picked(group->labelFr, group->labelEn);
    return label;
}

QString CompetencyCatalog::shortLabel(const Competency &competency) const
{
    // Starts as the raw id so that a failed look-up still gives a usable label: an unknown
    // framework "X" with code "1.2" gives "X 1.2".
    QString prefix = competency.frameworkId;
    // Competencies of this one framework are introduced by their group's label; the others take
    // the framework's own label.
    if (competency.frameworkId == domainLabelledFramework) {
        const auto group =
            groupsByKey.constFind(groupKey(competency.frameworkId, competency.groupId));
        if (group != groupsByKey.cend())
            prefix = picked(group->labelFr, group->labelEn);
    } else {
        const auto framework = frameworksByID.constFind(canonicalKey(competency.frameworkId));
        if (framework != frameworksByID.cend())
            prefix = picked(framework->labelFr, framework->labelEn);
    }
    return prefix + u' ' + competency.code;
}

} // namespace lumetra
