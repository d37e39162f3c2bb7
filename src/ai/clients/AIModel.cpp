/*
 * Describes the models a provider offers: how one is shown, how it is stored as JSON and read
 * back, and which ids of a mixed listing are chat models. Reading is strict, since a field of the
 * wrong type rejects the whole model, while a missing or null optional field is simply absent. The
 * label borrows the byte formatter, which follows the interface language for its units, plural and
 * decimal sign.
 */
#include "ai/clients/AIModel.h"

#include "model/L10n.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

QString formattedByteCount(qint64 bytes)
{
    const bool english = L10n::language() == u"en"_s;
    if (bytes < 1000) {
        if (english)
            return bytes == 1 ? u"1 byte"_s : QString::number(bytes) + u" bytes"_s;
        // French keeps the singular for zero, "0 octet", where English writes "0 bytes".
        return QString::number(bytes) + (bytes <= 1 ? u" octet"_s : u" octets"_s);
    }
    static const char16_t *const enUnits[] = {u"kB", u"MB", u"GB", u"TB", u"PB", u"EB"};
    static const char16_t *const frUnits[] = {u"ko", u"Mo", u"Go", u"To", u"Po", u"Eo"};
    double value = double(bytes);
    int unit = -1;
    // Values under 1000 have already returned, so the loop runs at least once and the unit index
    // is never -1 below. For example, 4,700,000,000 is divided three times, giving 4.7 and index
    // 2, "GB" or "Go". The limit of 5 keeps the index inside the tables.
    while (value >= 1000.0 && unit < 5) {
        value /= 1000.0;
        ++unit;
    }
    // Kilobytes whole, megabytes to one decimal, larger units to two, trailing zeros dropped.
    const int digits = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
    const double scale = std::pow(10.0, digits);
    value = std::round(value * scale) / scale;
    QLocale loc = L10n::locale();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString number = loc.toString(value, 'f', digits);
    // Whole kilobytes are skipped, otherwise 500 would lose its zeros and read 5. With decimals,
    // "4.70" becomes "4.7", and "12.0" becomes "12." and then "12", because trimming stops at the
    // decimal sign.
    if (digits > 0) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(loc.decimalPoint()))
            number.chop(loc.decimalPoint().size());
    }
    return number + u' ' + QString::fromUtf16(english ? enUnits[unit] : frUnits[unit]);
}

QString AIModel::label() const
{
    QString text = name ? *name : id;
    // A size of zero is left out of the label, although toJSON() still writes it.
    if (size && *size >= 1)
        text += u" · "_s + formattedByteCount(*size);
    return text;
}

JSONValue AIModel::toJSON() const
{
    JSONObject object{{u"id"_s, id}};
    if (size)
        object.insert(u"size"_s, JSONValue(*size));
    if (name)
        object.insert(u"name"_s, *name);
    return object;
}

std::optional<AIModel> AIModel::fromJSON(const JSONValue &value)
{
    const JSONObject *object = value.object();
    if (!object)
        return std::nullopt;
    const JSONValue *id = object->find(u"id"_s);
    if (!id || !id->isString())
        return std::nullopt;
    AIModel model{*id->string(), std::nullopt, std::nullopt};
    if (const JSONValue *size = object->find(u"size"_s); size && !size->isNull()) {
        const std::optional<double> number = size->number();
        // A fraction such as 1.5 is refused rather than cut to 1, and NaN fails too because it
        // never equals itself.
        if (!number || *number != std::trunc(*number))
            return std::nullopt;
        model.size = qint64(*number);
    }
    if (const JSONValue *name = object->find(u"name"_s); name && !name->isNull()) {
        if (!name->isString())
            return std::nullopt;
        model.name = *name->string();
    }
    return model;
}

bool AIModel::isOpenAIChatModel(const QString &id)
{
    const QString lower = id.toLower();
    // Only the last non-empty piece between colons is tested, so "ft:gpt-4o" is judged as
    // "gpt-4o". An id without any piece is tested whole.
    const QStringList pieces = lower.split(u':', Qt::SkipEmptyParts);
    const QString last = pieces.isEmpty() ? lower : pieces.last();
    static const QStringList prefixes = {u"gpt-"_s, u"chatgpt-"_s, u"o1"_s, u"o3"_s, u"o4"_s};
    static const QStringList excluded = {
        u"audio"_s,  u"realtime"_s, u"transcrib"_s, u"tts"_s,           u"image"_s,
        u"search"_s, u"instruct"_s, u"codex"_s,     u"deep-research"_s, u"pro"_s};
    const bool prefixed = std::any_of(prefixes.begin(), prefixes.end(),
                                      [&](const QString &p) { return last.startsWith(p); });
    // Exclusions match anywhere in that piece: "gpt-4o" passes, while "gpt-4o-audio-preview" has a
    // valid prefix but is dropped for "audio".
    return prefixed && std::none_of(excluded.begin(), excluded.end(),
                                    [&](const QString &e) { return last.contains(e); });
}

bool AIModel::isGeminiChatModel(const QString &id)
{
    const QString lower = id.toLower();
    static const QStringList excluded = {u"embedding"_s, u"image"_s,       u"imagen"_s, u"tts"_s,
                                         u"audio"_s,     u"live"_s,        u"veo"_s,    u"aqa"_s,
                                         u"robotics"_s,  u"computer-use"_s};
    // Here the whole lowercased id must start with the prefix; colons play no part.
    return lower.startsWith(u"gemini-"_s) &&
           std::none_of(excluded.begin(), excluded.end(),
                        [&](const QString &e) { return lower.contains(e); });
}

} // namespace lumetra
