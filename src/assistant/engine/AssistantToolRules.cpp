/*
 * Merges JSON records, draws record ids, checks numbers, cuts lists into pages and compares text
 * loosely for the assistant's tools. page() checks its offset through integer(), and
 * storesEnglish() decides a language through matchesLoosely(), which compares folded() forms. The
 * flag from storesEnglish() goes to both storedCategory() and storedLabel(), so that category and
 * label agree in language unless an English form is missing. The only state kept between calls is
 * each thread's batch of random numbers in freshId().
 */
#include "assistant/engine/AssistantToolRules.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QRandomGenerator>
#include <QUuid>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra::AssistantToolRules {

void overlay(JSONObject &base, const JSONObject &over)
{
    if (over.isEmpty())
        return;
    if (base.isEmpty()) {
        base = over;
        return;
    }
    // Both lists are sorted by key: one merge instead of a sorted insert per key.
    std::vector<JSONObject::Member> members;
    members.reserve(size_t(base.size() + over.size()));
    auto b = base.begin();
    auto o = over.begin();
    // {a:1, c:2} overlaid with {b:3, c:4} gives a:1, b:3, c:4. The merge relies on both inputs
    // being in the same key order that this comparison uses.
    while (b != base.end() && o != over.end()) {
        const int order = QStringView(b->first).compare(QStringView(o->first));
        if (order < 0) {
            members.push_back(*b++);
        } else {
            // On equal keys the base member is skipped, so the key appears once, with the later
            // value.
            if (order == 0)
                ++b;
            members.push_back(*o++);
        }
    }
    members.insert(members.end(), b, base.end());
    members.insert(members.end(), o, over.end());
    base = JSONObject::fromMembers(std::move(members), true);
}

QString freshId()
{
    constexpr int perBatch = 64;
    thread_local std::array<quint32, 4 * perBatch> random;
    thread_local int next = perBatch;
    // `next` starts at the batch size, so a thread's first call fills the batch; one fill serves
    // 64 ids of four 32-bit words.
    if (next == perBatch) {
        QRandomGenerator::system()->fillRange(random.data(), random.size());
        next = 0;
    }
    std::array<char, 16> bytes;
    std::memcpy(bytes.data(), random.data() + 4 * next++, bytes.size());
    // Only the marker bits are forced, the rest stays random: 0xAB becomes 0x4B here, and 0xFF
    // becomes 0xBF in byte 8.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), bytes.size()))
        .toString(QUuid::WithoutBraces)
        .toUpper();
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
    // The range is checked before the conversion, since converting an out-of-range double to an
    // integer is undefined. `maximum` itself is accepted.
    if (!number || !std::isfinite(*number) || *number != std::floor(*number) || *number < 0 ||
        *number > double(maximum))
        throw ScenarioError::invalid(L10n::tr(u"La position demandée est invalide."_s));
    return qsizetype(*number);
}

JSONValue page(const JSONArray &items, const JSONValue *offset, qsizetype size)
{
    const qsizetype total = items.size();
    // With 95 items and a size of 40, offset 80 gives items 80 to 94 and a null "nextOffset", as
    // 120 is past the end. An offset equal to the total gives an empty page.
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
    // Lower-case ASCII is already in folded form and skips the normalization.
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
    // A verb found in both lists follows the interface: English there, French otherwise.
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
