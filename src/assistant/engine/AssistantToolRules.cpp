#include "assistant/engine/AssistantToolRules.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra::AssistantToolRules {

void overlay(JSONObject &base, const JSONObject &over)
{
    if (base.isEmpty()) {
        base = over;
        return;
    }
    for (const auto &[key, value] : over)
        base.insert(key, value);
}

QString text(const JSONObject &record, const QString &key)
{
    const JSONValue *value = record.find(key);
    const QString *string = value ? value->string() : nullptr;
    return string ? *string : QString();
}

qsizetype integer(const JSONValue *value, qsizetype fallback, qsizetype maximum)
{
    if (!value)
        return fallback;
    const std::optional<double> number = value->number();
    if (!number || !std::isfinite(*number) || *number != std::floor(*number) || *number < 0 ||
        *number > double(maximum))
        throw ScenarioError::invalid(L10n::tr(u"La position demandée est invalide."_s));
    return qsizetype(*number);
}

JSONValue page(const JSONArray &items, const JSONValue *offset, qsizetype size)
{
    const qsizetype total = items.size();
    const qsizetype start = integer(offset, 0, total);
    const qsizetype end = std::min(total, start + size);
    JSONArray kept;
    kept.reserve(end - start);
    for (qsizetype i = start; i < end; ++i)
        kept.append(items.at(i));
    const qsizetype next = start + size;
    return JSONObject{{u"items"_s, std::move(kept)},
                      {u"total"_s, total},
                      {u"nextOffset"_s, next < total ? JSONValue(next) : JSONValue(nullptr)}};
}

QString folded(QStringView text)
{
    bool plain = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80 || c.isUpper()) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.toString();
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out.toCaseFolded();
}

bool matchesLoosely(const QStringList &verbs, const QString &verb)
{
    const QString wanted = folded(verb);
    for (const QString &candidate : verbs) {
        if (folded(candidate) == wanted)
            return true;
    }
    return false;
}

bool storesEnglish(const BloomCategory &category, const QString &verb)
{
    if (!category.verbsEn || !matchesLoosely(*category.verbsEn, verb))
        return false;
    return L10n::language() == u"en"_s || !matchesLoosely(category.verbs, verb);
}

QString storedCategory(const BloomCategory &category, bool english)
{
    if (english && category.idEn && !category.idEn->isEmpty())
        return *category.idEn;
    return category.id;
}

QString storedLabel(const BloomCategory &category, bool english)
{
    if (english && category.labelEn && !category.labelEn->isEmpty())
        return *category.labelEn;
    return category.label;
}

} // namespace lumetra::AssistantToolRules
