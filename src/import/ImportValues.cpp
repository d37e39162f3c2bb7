/*
 * Turns loosely written cell and paragraph text into the values a scenario stores: numbers,
 * minutes, choice ids, outcome records and tool lists. Most readers first bring the text to a
 * cleaned or folded form, try a cheap exact test or lookup, and then fall back to a pattern or a
 * default. Of these readers, duration() is the one that throws on text it cannot read, while
 * others answer with a fallback such as the first choice, "undecided" or the text itself. Patterns
 * and remembered answers are kept per thread, while the folded choice lists are built once and
 * shared read-only.
 */
#include "import/ImportValues.h"

#include "import/ImportCatalogues.h"
#include "model/Activity.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "model/Scenario.h"
#include "model/ScenarioError.h"

#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra::ImportValues {

namespace {

// Unicode properties widen \s and \b to non-ASCII spaces and letters. The patterns spell digits as
// [0-9], not \d, so a captured number holds only digits that number() can read.
constexpr auto patternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// One compiled copy per thread: matching never shares scratch state between threads.
#define LUMETRA_PATTERN(name, source)                                                              \
    thread_local const QRegularExpression name(source, patternOptions)

// Splits at every one of the separator characters, keeping empty pieces.
std::vector<QStringView> splitAny(QStringView text, QStringView separators)
{
    // The pieces are views into the caller's text, which must outlive them. Text with n separators
    // gives n + 1 pieces: "a;;b" split at ";" gives "a", an empty piece and "b", so callers skip
    // the empty ones themselves.
    std::vector<QStringView> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (std::find(separators.begin(), separators.end(), c) != separators.end()) {
            pieces.push_back(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(text.mid(start));
    return pieces;
}

// Digits with an optional "." or "," fraction: the common cell that needs no pattern.
bool isPlainDecimal(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    if (i == 0)
        return false;
    if (i < n && (text[i] == u'.' || text[i] == u',')) {
        const qsizetype start = ++i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        // A separator needs digits after it: "12,5" passes, "12," does not. Signs, spaces and
        // units also fail and are left to the caller's pattern.
        if (i == start)
            return false;
    }
    return i == n;
}

// Lets number(), which knows only ".", read a decimal comma: "12,5" becomes "12.5". Every comma is
// replaced, so callers pass text that holds one at most.
QString dotted(QString text)
{
    text.replace(u',', u'.');
    return text;
}

// Table cells repeat row after row: each thread keeps the answers for the short texts it has
// already matched, dropped when too many pile up.
template <class Result> class Memo
{
public:
    // The pointer leads into the hash and holds only until the next remember() or clear(), so
    // callers copy the answer at once.
    const Result *find(const QString &text) const
    {
        const auto it = m_answers.constFind(text);
        return it == m_answers.cend() ? nullptr : &*it;
    }
    void remember(const QString &text, const Result &result)
    {
        if (text.size() > kLongest)
            return;
        // The whole table goes at 4096 entries instead of evicting single ones. That bounds memory
        // without tracking age, and costs no more than matching the texts again.
        if (m_answers.size() >= kEntries)
            m_answers.clear();
        m_answers.insert(text, result);
    }
    void clear() { m_answers.clear(); }

private:
    static constexpr qsizetype kLongest = 200;
    static constexpr qsizetype kEntries = 4096;
    QHash<QString, Result> m_answers;
};

} // namespace

QString cleaned(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    // When nothing was trimmed the same string is returned, sharing its data instead of copying
    // the characters. Otherwise the view overload finishes the work, including the test for a lone
    // "-".
    if (trimmed.size() == text.size())
        return text == u"-" ? QString() : text;
    return cleaned(trimmed);
}

QString cleaned(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed == u"-")
        return {};
    return trimmed.toString();
}

// The grammar is checked by hand before converting, because std::from_chars would also take "inf"
// and "nan" and would stop quietly at trailing text. The scan must reach the end of the text, so
// "12 min" is refused, and so is "12,5": callers that accept a comma pass the text through
// dotted() first.
std::optional<double> number(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        return i - start;
    };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Digits on both sides of the point are counted together, so "5." and ".5" both read while "."
    // or a lone sign does not.
    qsizetype mantissa = digits();
    if (i < n && text[i] == u'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        // An exponent mark must be followed by digits: "1e3" reads as 1000, "1e" gives none.
        if (digits() == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;

    // Only ASCII is left: narrow it without a heap allocation for the usual short numbers.
    char small[64];
    QByteArray large;
    char *chars = small;
    if (n > qsizetype(sizeof small)) {
        large.resize(n);
        chars = large.data();
    }
    for (qsizetype k = 0; k < n; ++k)
        chars[k] = char(text[k].unicode());
    // std::from_chars accepts a leading "-" but not "+", so the plus is stepped over. Reading the
    // first character is fine here, since the scan has already found at least one digit.
    const char *begin = chars[0] == '+' ? chars + 1 : chars;
    double value = 0;
    const auto result = std::from_chars(begin, chars + n, value);
    // A well-formed literal can still be out of range for a double: "1e999" gives none rather than
    // infinity.
    if (result.ec != std::errc() || result.ptr != chars + n || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString numberText(double value)
{
    const double magnitude = std::fabs(value);
    QString text;
    // Plain notation is kept for zero and for magnitudes from 0.0001 up to, but not including,
    // 1e16. Values outside that range take an exponent, which avoids long runs of zeros.
    if (magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16))
        text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    else
        text = QString::number(value, 'e', QLocale::FloatingPointShortest);
    // Whole numbers get a fraction, so 30 becomes "30.0". Text with an exponent, such as "1e+16",
    // is left alone, and so are infinities and NaN, where a suffix would make no sense.
    if (!text.contains(u'.') && !text.contains(u'e') && std::isfinite(value))
        text += u".0"_s;
    return text;
}

QString text(const JSONValue &value)
{
    if (const QString *s = value.string())
        return *s;
    if (const auto n = value.number())
        return numberText(*n);
    if (const auto b = value.boolean())
        return *b ? u"true"_s : u"false"_s;
    return {};
}

std::optional<QStringList> captures(const QString &pattern, const QString &text)
{
    // The pattern comes from the caller, so it is compiled on each call. It is searched for
    // anywhere in the text unless it carries its own anchors.
    const QRegularExpression expression(pattern, patternOptions);
    if (!expression.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QStringList groups;
    // Group 0, the whole match, is left out. A pattern without groups that matches therefore gives
    // an empty list, which differs from the "none" of a failed match.
    for (int i = 1; i <= expression.captureCount(); ++i)
        groups << match.captured(i);
    return groups;
}

double duration(const QString &text)
{
    const QString value = cleaned(text);
    if (value.isEmpty())
        return defaultDuration;
    // Shortcut for bare numbers such as "45" or "12,5". A value out of range, such as "0", falls
    // through; the pattern reads the same number, the same range test refuses it, and the error
    // below is thrown.
    if (isPlainDecimal(value)) {
        const auto minutes = number(dotted(value));
        if (minutes && *minutes > 0 && *minutes <= maximumDuration)
            return *minutes;
    }
    // Anchored at both ends, so the cell may hold one number and an optional minutes unit: "30
    // min" and "30 Minutes" read as 30, while "1 h 30" is refused.
    LUMETRA_PATTERN(pattern, u"^\\s*([0-9]+(?:[.,][0-9]+)?)\\s*(?:min(?:utes?)?)?\\s*$"_s);
    const QRegularExpressionMatch match = pattern.match(value);
    if (match.hasMatch()) {
        const auto minutes = number(dotted(match.captured(1)));
        if (minutes && *minutes > 0 && *minutes <= maximumDuration)
            return *minutes;
    }
    // The message quotes the text as it was given, not the cleaned form, so the user can find the
    // cell.
    throw ScenarioError::invalid(L10n::fmt(
        u"Durée d’activité invalide : « %@ ». Indiquez un nombre positif de minutes."_s, text));
}

void learningTime(const QString &text, JSONObject &meta)
{
    const QString t = token(text);
    // The three units are searched for independently and in any order: "2 jours 3 h 30 min" gives
    // 2, 3 and 30. The closing \b keeps a unit letter from matching the start of a longer word, as
    // in "3 jeudis".
    LUMETRA_PATTERN(days, u"([0-9]+(?:[.,][0-9]+)?)\\s*(?:j(?:ours?)?|d(?:ays?)?)\\b"_s);
    LUMETRA_PATTERN(hours, u"([0-9]+(?:[.,][0-9]+)?)\\s*(?:h(?:eures?)?|hours?)\\b"_s);
    LUMETRA_PATTERN(minutes, u"([0-9]+(?:[.,][0-9]+)?)\\s*(?:min(?:utes?)?)\\b"_s);
    const std::pair<QString, const QRegularExpression *> rows[] = {
        {u"learningDays"_s, &days}, {u"learningHours"_s, &hours}, {u"learningMinutes"_s, &minutes}};
    for (const auto &[key, pattern] : rows) {
        const QRegularExpressionMatch match = pattern->match(t);
        const auto value = match.hasMatch() ? number(dotted(match.captured(1))) : std::nullopt;
        // A unit that is not found is written as 0, so all three keys are set even for empty text
        // and old values do not linger.
        meta.insert(key, value.value_or(0));
    }
    // A bare number counts as minutes: "90" matches no unit above, leaving three zeros, and then
    // sets the minutes to 90. This must follow the loop, which would otherwise write 0 over it.
    if (const auto whole = number(t))
        meta.insert(u"learningMinutes"_s, *whole);
}

JSONObject outcome(const QString &text, const QString &verb)
{
    return JSONObject{
        {u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
        {u"category"_s, u""_s},
        {u"categoryLabel"_s, u""_s},
        {u"verb"_s, verb},
        {u"text"_s, text},
    };
}

// Each line or piece between "|" and ";" becomes one record, and empty pieces are dropped. The
// first colon parts the verb from the text: "- Analyser: un texte" gives the verb "Analyser" and
// the text "un texte". Later colons stay in the text, and without a colon the verb is empty.
JSONArray outcomes(const QString &text)
{
    LUMETRA_PATTERN(bullet, u"^[-\u2022]\\s*"_s);
    JSONArray records;
    for (QStringView piece : splitAny(text, u"|;\n")) {
        QString p = piece.toString();
        const QRegularExpressionMatch match = bullet.match(p);
        if (match.hasMatch())
            p.remove(0, match.capturedLength());
        const QString item = cleaned(p);
        if (item.isEmpty())
            continue;
        const qsizetype colon = item.indexOf(u':');
        if (colon >= 0)
            records.append(outcome(cleaned(QStringView(item).mid(colon + 1)),
                                   cleaned(QStringView(item).left(colon))));
        else
            records.append(outcome(item, QString()));
    }
    return records;
}

QString school(const QString &text, const std::optional<QString> &system)
{
    const auto catalogue = ImportCatalogues::schools();
    if (!catalogue)
        return text;
    // This points into the catalogue instead of copying a list, so the catalogue local must stay
    // in scope until the loop ends.
    const std::vector<ImportSchoolOption> *options = &catalogue->systems;
    static const std::vector<ImportSchoolOption> none;
    if (system) {
        const auto it = catalogue->levels.find(*system);
        // An unknown system leaves no options, so its level comes back as cleaned text rather than
        // being matched against the systems.
        options = it == catalogue->levels.end() ? &none : &it->second;
    }
    const QString folded = token(text);
    for (const ImportSchoolOption &option : *options) {
        if (token(option.value) == folded)
            return option.value;
        for (const auto &label : option.labels) {
            if (token(label.second) == folded)
                return option.value;
        }
    }
    return cleaned(text);
}

// A level digit is looked for before the words, so text holding both, such as "n/a 3", gives "3".
// Empty or unrecognised text ends as "undecided".
QString aiasSelection(const QString &text)
{
    const QString t = token(text);
    if (t.size() == 1 && t[0] >= u'1' && t[0] <= u'5')
        return t;
    // The digit must stand alone: "niveau 3" gives "3", but "12" gives nothing, as there is no
    // word boundary between its digits.
    LUMETRA_PATTERN(level, u"(?:^|\\b)([1-5])(?:\\b|$)"_s);
    const QRegularExpressionMatch match = level.match(t);
    if (match.hasMatch())
        return match.captured(1);
    for (const QString &word : {u"not_applicable"_s, u"non applicable"_s, u"not applicable"_s,
                                u"non pertinent"_s, u"n/a"_s}) {
        if (t.contains(word))
            return u"not_applicable"_s;
    }
    return u"undecided"_s;
}

JSONArray tools(const QString &text)
{
    JSONArray result;
    const QStringView whole = QStringView(text).trimmed();
    if (whole.isEmpty() || whole == u"-")
        return result;
    const auto aliases = ImportCatalogues::competencyIndex();
    // Answers hold for the catalogue they were matched against.
    thread_local std::shared_ptr<const CompetencyAliasIndex> memoIndex;
    thread_local Memo<JSONArray> memo;
    // Comparing pointers is enough to notice a new catalogue: memoIndex shares ownership of the
    // old index, so its address cannot be reused while answers from it are still held.
    if (memoIndex != aliases) {
        memo.clear();
        memoIndex = aliases;
    }
    if (const JSONArray *known = memo.find(text))
        return *known;
    // Commas do not split here, because a competency name may contain one ("read, watch" style).
    // They are handled below, between names already recognised.
    for (QStringView piece : splitAny(text, u";|")) {
        const QString p = cleaned(piece);
        if (p.isEmpty())
            continue;
        const QString folded = token(p);
        // The names are taken off the front of a view, so a long list is read once.
        QStringView n(folded);
        QStringList ids;
        while (!n.isEmpty()) {
            // Each round takes one known name off the front, then the commas and spaces around
            // what is left. The cut relies on the label being as long as the prefix it matched.
            const CompetencyAlias *found = aliases->leading(n);
            if (!found)
                break;
            ids << found->id;
            n = n.mid(found->label.size());
            while (!n.isEmpty() && (n.front() == u',' || n.front() == u' '))
                n = n.mid(1);
            while (!n.isEmpty() && (n.back() == u',' || n.back() == u' '))
                n.chop(1);
            n = n.trimmed();
            if (n == u"-")
                n = {};
        }
        // A piece is taken whole or not at all. If every part was a known name, its ids are added
        // in order; if anything is left over, the ids found so far are dropped and the piece is
        // kept as written, as a free tool name.
        if (n.isEmpty()) {
            for (const QString &id : ids)
                result.append(id);
        } else {
            result.append(p);
        }
    }
    memo.remember(text, result);
    return result;
}

namespace {

struct FoldedChoice
{
    QString id;
    QString foldedId;
    QString foldedFrench;
    QString foldedEnglish;
    QStringList aliases;
};

// Choice lists of one key, folded once: matching runs on every imported cell.
struct FoldedList
{
    QList<FoldedChoice> choices;
    // Every folded name to the id it selects; the first match of the lookup order wins: French
    // ids and labels, then English ones, then aliases, each stage in list order.
    QHash<QString, QString> byName;
};

// Extra names by choice id. They enter the lookup without going through token(), so they must be
// written here already folded: lower case and without accents, as in "classe entiere". An alias
// under an id that is absent from the French lists has no effect.
const QHash<QString, QStringList> &choiceAliases()
{
    static const QHash<QString, QStringList> table{
        {u"read"_s,
         {u"acquisition"_s, u"read / watch / listen"_s, u"read, watch, listen"_s,
          u"lire, regarder, ecouter"_s}},
        {u"investigate"_s, {u"investigation"_s, u"investigate"_s}},
        {u"practice"_s, {u"practice"_s}},
        {u"produce"_s, {u"production"_s, u"produce"_s}},
        {u"discuss"_s, {u"discussion"_s, u"discuss"_s}},
        {u"collaborate"_s, {u"collaboration"_s, u"collaborate"_s}},
        {u"whole"_s, {u"whole class"_s, u"whole group"_s, u"classe entiere"_s}},
        {u"subgroups"_s, {u"small groups"_s, u"sous-groupes"_s, u"sub-groups"_s}},
        {u"individual"_s, {u"individual"_s}},
        {u"directed"_s,
         {u"teacher directed"_s, u"teacher-directed"_s, u"directed"_s, u"dirige par l'enseignant"_s,
          u"enseignement dirige"_s}},
        {u"guided"_s,
         {u"teacher guided"_s, u"teacher-guided"_s, u"guided"_s, u"guide par l'enseignant"_s,
          u"enseignement guide"_s}},
        {u"supported"_s,
         {u"teacher supported"_s, u"teacher-supported"_s, u"supported"_s,
          u"accompagne par l'enseignant"_s, u"enseignement accompagne"_s}},
        {u"independent"_s,
         {u"independent"_s, u"independent work"_s, u"autonome"_s, u"teacher absent"_s, u"absent"_s,
          u"enseignement en autonomie"_s}},
        {u"undefined"_s,
         {u"a definir"_s, u"undefined"_s, u"to be defined"_s, u"present"_s, u"teacher present"_s}},
        {u"sync"_s, {u"synchronous"_s}},
        {u"async"_s, {u"asynchronous"_s}},
        {u"onsite"_s,
         {u"presentiel"_s, u"face to face"_s, u"classroom"_s, u"in class"_s, u"classroom-based"_s}},
        {u"location_based"_s,
         {u"location based"_s, u"place-based"_s, u"on site"_s, u"sur le terrain"_s}},
        {u"online"_s, {u"distanciel"_s, u"distance"_s}},
        {u"hybrid"_s, {u"blended"_s, u"blended learning"_s}},
        {u"other"_s, {u"other"_s}},
        {u"none"_s, {u"no assessment"_s, u"aucune evaluation"_s, u"none"_s}},
        {u"diagnostic"_s, {u"diagnostic"_s}},
        {u"formative"_s, {u"formative"_s}},
        {u"summative"_s, {u"summative"_s}},
        {u"certificative"_s, {u"certifying"_s, u"certificative"_s}},
    };
    return table;
}

// The values index the array in foldedList() as well as select a list in listOf(). A new list also
// needs the array size, the loop bound and the key table there extended, or it falls into the
// evaluation default.
enum ListIndex { TypeList, GroupList, TeachingList, SyncList, LocationList, EvaluationList };

const QList<Choice> &listOf(const Pedagogy::Lists &lists, int index)
{
    switch (index) {
    case TypeList:
        return lists.type;
    case GroupList:
        return lists.groupMode;
    case TeachingList:
        return lists.teachingMode;
    case SyncList:
        return lists.syncMode;
    case LocationList:
        return lists.locationMode;
    default:
        return lists.evaluationMode;
    }
}

// Built once, on first use, by a static initialiser that is safe across threads. The lists never
// change afterwards, so the returned reference stays valid and its address can serve as a key in
// choice().
const FoldedList &foldedList(const QString &key)
{
    static const std::array<FoldedList, 6> lists = [] {
        std::array<FoldedList, 6> out;
        for (int index = 0; index < 6; ++index) {
            const QList<Choice> &french = listOf(Pedagogy::french(), index);
            const QList<Choice> &english = listOf(Pedagogy::english(), index);
            // The French list decides which choices exist and their order; the English one only
            // lends its label for the same id. Without a counterpart the English label stays
            // empty.
            for (qsizetype i = 0; i < french.size(); ++i) {
                QString englishLabel;
                for (const Choice &e : english) {
                    if (e.id == french[i].id)
                        englishLabel = e.label;
                }
                out[index].choices.append({french[i].id, token(french[i].id),
                                           token(french[i].label), token(englishLabel),
                                           choiceAliases().value(french[i].id)});
            }
            FoldedList &list = out[index];
            // An insert would replace an earlier entry, so the test for an existing name is what
            // lets the first one win. Empty names are skipped, or blank cells could select a
            // choice by accident.
            const auto add = [&list](const QString &name, const QString &id) {
                if (!name.isEmpty() && !list.byName.contains(name))
                    list.byName.insert(name, id);
            };
            // Three separate passes, not one: a French label late in the list must still beat an
            // English label or alias of an earlier choice.
            for (const FoldedChoice &c : list.choices) {
                add(c.foldedId, c.id);
                add(c.foldedFrench, c.id);
            }
            for (const FoldedChoice &c : list.choices) {
                add(c.foldedId, c.id);
                add(c.foldedEnglish, c.id);
            }
            for (const FoldedChoice &c : list.choices) {
                for (const QString &alias : c.aliases)
                    add(alias, c.id);
            }
        }
        return out;
    }();
    static const std::pair<QString, int> keys[] = {
        {u"type"_s, TypeList},
        {u"groupMode"_s, GroupList},
        {u"teachingMode"_s, TeachingList},
        {u"syncMode"_s, SyncList},
        {u"locationMode"_s, LocationList},
    };
    for (const auto &[name, index] : keys) {
        if (key == name)
            return lists[index];
    }
    return lists[EvaluationList];
}

} // namespace

QString choice(const QString &text, const QString &key)
{
    const FoldedList &list = foldedList(key);
    if (list.choices.isEmpty())
        return {};
    thread_local std::map<const FoldedList *, Memo<QString>> memos;
    // Each list has its own memo, since the same text may select different ids in different lists.
    // Unlike in tools(), nothing has to be dropped for staleness, as the lists are fixed.
    Memo<QString> &memo = memos[&list];
    if (const QString *known = memo.find(text))
        return *known;
    const auto it = list.byName.constFind(token(text));
    // Empty and unknown text both take the list's first id, so the order of the French list
    // decides the default. That fallback is remembered like a real match.
    const QString id = it == list.byName.constEnd() ? list.choices.front().id : *it;
    memo.remember(text, id);
    return id;
}

void aias(const QString &text, Activity &activity)
{
    activity.setAiasSelection(aiasSelection(text));
}

void learningTime(const QString &text, Scenario &scenario)
{
    // Works on a copy of the meta object and puts it back whole, so entries other than the three
    // learning times are kept.
    JSONObject meta = scenario.meta();
    learningTime(text, meta);
    scenario.fields.insert(u"meta"_s, std::move(meta));
}

} // namespace lumetra::ImportValues
