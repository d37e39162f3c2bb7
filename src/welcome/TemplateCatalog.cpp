/*
 * Decodes the template library from JSON, supplies the labels for its codes, and filters its
 * entries for the gallery. The built-in list is decoded once and shared, while labels are looked
 * up at each call so that they follow the interface language. A filter compares codes first and
 * builds the searchable text of an entry only when there is a query.
 */
#include "welcome/TemplateCatalog.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QFile>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// A missing key and a value that is not a string both give an empty string. The meta object is
// held in a local so that the pointer from find() stays valid until the text is copied.
QString metaText(const Scenario &scenario, const QString &key)
{
    const JSONObject meta = scenario.meta();
    const JSONValue *value = meta.find(key);
    return value && value->isString() ? *value->string() : QString();
}

// Case and accents folded, so that "ecriture" finds "Écriture".
QString folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    return result.toCaseFolded();
}

QString textOf(const JSONObject &object, const QString &key)
{
    const JSONValue *value = object.find(key);
    return value && value->isString() ? *value->string() : QString();
}

// Being [[noreturn]], it ends decode() at each failed check, so the pointers tested there can be
// used afterwards.
[[noreturn]] void malformed()
{
    throw ScenarioError::invalid(L10n::tr(u"Le catalogue de modèles est illisible."_s));
}

QList<TemplateCatalog::Code>
codes(std::initializer_list<std::pair<const char16_t *, const char16_t *>> list)
{
    QList<TemplateCatalog::Code> result;
    for (const auto &[code, french] : list)
        result.append({QString::fromUtf16(code), L10n::tr(QString::fromUtf16(french))});
    return result;
}

// An unlisted code is returned as its own label, so such an entry still shows something and can be
// searched by its code.
QString labelIn(const QList<TemplateCatalog::Code> &list, const QString &code)
{
    for (const TemplateCatalog::Code &entry : list) {
        if (entry.code == code)
            return entry.label;
    }
    return code;
}

} // namespace

QString TemplateEntry::title() const { return scenario.name(); }

QString TemplateEntry::summary() const { return metaText(scenario, u"description"_s); }

// Anything but "en", a missing value included, counts as French, so each entry passes one of the
// two language filters.
QString TemplateEntry::language() const
{
    return metaText(scenario, u"uiLanguage"_s) == u"en"_s ? u"en"_s : u"fr"_s;
}

QList<TemplateEntry> TemplateCatalog::decode(QByteArrayView bytes)
{
    const JSONValue root = JSONValue::parse(bytes);
    const JSONArray *array = root.array();
    if (!array)
        malformed();
    QList<TemplateEntry> entries;
    entries.reserve(array->size());
    for (const JSONValue &element : *array) {
        const JSONObject *object = element.object();
        const JSONValue *scenario = object ? object->find(u"scenario"_s) : nullptr;
        // A null object leaves `scenario` null, and the short circuit then keeps *object from
        // being read. Only the id and the scenario are required: an entry without a subject or
        // stage is kept, but passes only while that filter is empty.
        if (!scenario || textOf(*object, u"id"_s).isEmpty())
            malformed();
        entries.append({textOf(*object, u"id"_s), textOf(*object, u"subject"_s),
                        textOf(*object, u"stage"_s), Scenario::decode(*scenario)});
    }
    return entries;
}

const QList<TemplateEntry> &TemplateCatalog::builtIn()
{
    // Initialised on the first call and kept for the run. A resource that is absent or fails to
    // decode leaves an empty list, with no second attempt, so callers get an empty gallery and no
    // exception.
    static const QList<TemplateEntry> entries = [] {
        QFile file(u":/models.json"_s);
        if (!file.open(QIODevice::ReadOnly))
            return QList<TemplateEntry>();
        try {
            return decode(file.readAll());
        } catch (const std::exception &) {
            return QList<TemplateEntry>();
        }
    }();
    return entries;
}

QList<TemplateCatalog::Code> TemplateCatalog::subjects()
{
    return codes({
        {u"french", u"Français"},
        {u"english", u"Anglais"},
        {u"mathematics", u"Mathématiques"},
        {u"science", u"Sciences"},
        {u"history", u"Histoire et géographie"},
        {u"citizenship", u"Éducation à la citoyenneté"},
        {u"digital", u"Éducation numérique"},
        {u"teacher-training", u"Formation des enseignants"},
    });
}

QList<TemplateCatalog::Code> TemplateCatalog::stages()
{
    return codes({
        {u"primary", u"Primaire"},
        {u"secondary", u"Secondaire"},
        {u"higher", u"Enseignement supérieur"},
        {u"adult", u"Formation d’adultes"},
    });
}

QString TemplateCatalog::subjectLabel(const QString &code) { return labelIn(subjects(), code); }

QString TemplateCatalog::stageLabel(const QString &code) { return labelIn(stages(), code); }

QString TemplateCatalog::durationLabel(double minutes)
{
    // Rounding comes before the split into hours, so 59.6 gives "1 h" and not "60 min"; 140.4
    // gives "2 h 20 min". Negative values become 0, shown as "0 min".
    const qint64 total = qint64(std::llround(std::max(0.0, minutes)));
    const qint64 hours = total / 60;
    const qint64 rest = total % 60;
    if (hours == 0)
        return L10n::fmt(u"%lld min"_s, rest);
    if (rest == 0)
        return L10n::fmt(u"%lld h"_s, hours);
    return L10n::fmt(u"%lld h %lld min"_s, hours, rest);
}

bool TemplateFilter::matches(const TemplateEntry &entry) const
{
    if (!subject.isEmpty() && entry.subject != subject)
        return false;
    if (!stage.isEmpty() && entry.stage != stage)
        return false;
    if (!language.isEmpty() && entry.language() != language)
        return false;
    // folded() here leaves spaces alone, so simplified() has to run first; a search of spaces
    // alone then counts as empty and lets the entry through.
    const QString query = folded(search.simplified());
    if (query.isEmpty())
        return true;
    // Labels are searched, not codes, so the query matches what the user reads in the current
    // language.
    QStringList haystack{entry.title(), entry.summary(),
                         TemplateCatalog::subjectLabel(entry.subject),
                         TemplateCatalog::stageLabel(entry.stage)};
    for (const Moment &moment : entry.scenario.moments()) {
        haystack.append(moment[u"title"_s]);
        for (const Activity &activity : moment.activities())
            haystack.append(activity[u"title"_s]);
    }
    // The line break keeps neighbouring texts apart: no query word holds white space, so none can
    // match across the end of one title and the start of the next.
    const QString text = folded(haystack.join(u'\n'));
    // Every word of the query must appear somewhere.
    const QStringList words = query.split(u' ', Qt::SkipEmptyParts);
    return std::all_of(words.begin(), words.end(),
                       [&](const QString &word) { return text.contains(word); });
}

// Keeps the order of the entries given and copies those that match, leaving the input list as it
// was.
QList<TemplateEntry> TemplateFilter::apply(const QList<TemplateEntry> &entries) const
{
    QList<TemplateEntry> kept;
    for (const TemplateEntry &entry : entries) {
        if (matches(entry))
            kept.append(entry);
    }
    return kept;
}

} // namespace lumetra
