#include "model/JSONValue.h"

#include "model/L10n.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace lumetra {

// ---------------------------------------------------------------------------------------------
// Canonical text

namespace {

// Below U+0300 every character is already in canonical composed form and none combines.
// Characters that are their own canonical form, never combine with a neighbour and never
// decompose: below U+0300, and the general punctuation U+2002–U+206F (’ « » – …).
inline bool isPlain(char16_t c) { return c < 0x300 || (c >= 0x2002 && c <= 0x206F); }

bool isTriviallyCanonical(QStringView text)
{
    for (QChar c : text) {
        if (!isPlain(c.unicode()))
            return false;
    }
    return true;
}

// Code-unit order; keys are short, so an inline loop beats the general comparison.
inline int compareKeys(QStringView a, QStringView b)
{
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    if (pa == pb && a.size() == b.size())
        return 0;
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return pa[i] < pb[i] ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

bool canonicallyEqual(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    // Only the stretch where the texts differ needs normalising; it is widened to plain
    // characters on both sides, where the canonical form of a text splits.
    const qsizetype shorter = qMin(a.size(), b.size());
    qsizetype head = 0;
    while (head < shorter && a[head] == b[head])
        ++head;
    const auto plainAt = [](QStringView t, qsizetype i) {
        return i >= t.size() || isPlain(t[i].unicode());
    };
    while (head > 0 && !(plainAt(a, head) && plainAt(b, head)))
        --head;
    qsizetype tail = 0;
    while (tail < shorter - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    while (tail > 0 && !isPlain(a[a.size() - tail].unicode()))
        --tail;
    const QStringView x = a.mid(head, a.size() - head - tail);
    const QStringView y = b.mid(head, b.size() - head - tail);
    if (isTriviallyCanonical(x) && isTriviallyCanonical(y))
        return false;
    return x.toString().normalized(QString::NormalizationForm_C) ==
           y.toString().normalized(QString::NormalizationForm_C);
}

QString canonicalKey(const QString &text)
{
    if (isTriviallyCanonical(text))
        return text;
    return text.normalized(QString::NormalizationForm_C);
}

qsizetype jsonValueCount(QByteArrayView json)
{
    // Every value but the first of its array or object follows a comma, the first follows the
    // bracket.
    qsizetype count = 1;
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == '[' || c == '{') {
            ++count;
        }
    }
    return count;
}

JSONSyntaxError::JSONSyntaxError(const QString &message, qsizetype offset)
    : UserError(message)
    , m_offset(offset)
{
}

// ---------------------------------------------------------------------------------------------
// JSONObject

using Member = JSONObject::Member;

JSONObject::JSONObject() = default;

JSONObject::JSONObject(std::initializer_list<Member> members)
    : JSONObject(fromMembers(std::vector<Member>(members)))
{
}

JSONObject JSONObject::fromMembers(std::vector<Member> members)
{
    return fromMembers(std::move(members), false);
}

JSONObject JSONObject::fromMembers(std::vector<Member> members, bool keysCanonical)
{
    return takeMembers(members, keysCanonical);
}

JSONObject JSONObject::takeMembers(std::vector<Member> &members, bool keysCanonical)
{
    JSONObject object;
    if (members.empty())
        return object;
    if (!keysCanonical) {
        for (auto &m : members) {
            if (!isTriviallyCanonical(m.first))
                m.first = m.first.normalized(QString::NormalizationForm_C);
        }
    }
    // Parsed and written objects come sorted without repeats: one pass tells.
    bool strictlyIncreasing = true;
    for (size_t i = 1; i < members.size(); ++i) {
        if (compareKeys(members[i - 1].first, members[i].first) >= 0) {
            strictlyIncreasing = false;
            break;
        }
    }
    if (!strictlyIncreasing) {
        // Positions sorted rather than the members themselves: cheaper to move.
        std::vector<quint32> order(members.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            return compareKeys(members[a].first, members[b].first) < 0;
        });
        // Keep the last of equal keys.
        std::vector<Member> sorted;
        sorted.reserve(members.size());
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + 1 < order.size() &&
                compareKeys(members[order[i]].first, members[order[i + 1]].first) == 0)
                continue;
            sorted.push_back(std::move(members[order[i]]));
        }
        members = std::move(sorted);
    }
    object.m_d = SharedList<Member>::moved(members.begin(), members.end());
    members.clear();
    return object;
}

const JSONValue *JSONObject::find(const QString &key) const
{
    const auto search = [this](QStringView k) -> const JSONValue * {
        // Records are small: comparing lengths first touches no key text but the match.
        if (m_d.size() <= 8) {
            for (const Member &m : m_d) {
                if (m.first.size() == k.size() && compareKeys(m.first, k) == 0)
                    return &m.second;
            }
            return nullptr;
        }
        auto it = std::lower_bound(m_d.begin(), m_d.end(), k, [](const Member &m, QStringView x) {
            return compareKeys(m.first, x) < 0;
        });
        if (it != m_d.end() && compareKeys(it->first, k) == 0)
            return &it->second;
        return nullptr;
    };
    if (isTriviallyCanonical(key))
        return search(key);
    return search(key.normalized(QString::NormalizationForm_C));
}

bool JSONObject::contains(const QString &key) const { return find(key) != nullptr; }

JSONValue JSONObject::value(const QString &key) const
{
    const JSONValue *v = find(key);
    return v ? *v : JSONValue();
}

QStringList JSONObject::keys() const
{
    QStringList list;
    list.reserve(size());
    for (const auto &m : m_d)
        list.append(m.first);
    return list;
}

void JSONObject::insert(const QString &key, JSONValue value) { (*this)[key] = std::move(value); }

JSONValue &JSONObject::operator[](const QString &key)
{
    const QString k = canonicalKey(key);
    const size_t at = size_t(std::lower_bound(m_d.begin(), m_d.end(), k,
                                              [](const Member &m, const QString &x) {
                                                  return compareKeys(m.first, x) < 0;
                                              }) -
                             m_d.begin());
    if (at < m_d.size() && compareKeys(m_d[at].first, k) == 0)
        return m_d.mutableBegin()[at].second;
    m_d.insert(at, Member(k, JSONValue()));
    return m_d.mutableBegin()[at].second;
}

bool JSONObject::remove(const QString &key) { return take(key).has_value(); }

std::optional<JSONValue> JSONObject::take(const QString &key)
{
    if (!find(key))
        return std::nullopt;
    const QString k = canonicalKey(key);
    const size_t at = size_t(std::lower_bound(m_d.begin(), m_d.end(), k,
                                              [](const Member &m, const QString &x) {
                                                  return compareKeys(m.first, x) < 0;
                                              }) -
                             m_d.begin());
    JSONValue value = std::move(m_d.mutableBegin()[at].second);
    m_d.erase(at);
    return value;
}

bool JSONObject::isSharedWith(const JSONObject &other) const { return m_d.sharesWith(other.m_d); }

bool JSONObject::operator==(const JSONObject &other) const
{
    if (m_d.sharesWith(other.m_d))
        return true;
    if (m_d.size() != other.m_d.size())
        return false;
    for (size_t i = 0; i < m_d.size(); ++i) {
        const Member &a = m_d[i];
        const Member &b = other.m_d[i];
        if (a.first != b.first || !(a.second == b.second))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// JSONArray

JSONArray::JSONArray() = default;

JSONArray::JSONArray(std::initializer_list<JSONValue> values)
    : m_d(SharedList<JSONValue>::moved(values.begin(), values.end()))
{
}

JSONArray::JSONArray(std::vector<JSONValue> values)
    : m_d(SharedList<JSONValue>::moved(values.begin(), values.end()))
{
}

JSONArray JSONArray::takeValues(std::vector<JSONValue> &values)
{
    JSONArray array;
    array.m_d = SharedList<JSONValue>::moved(values.begin(), values.end());
    values.clear();
    return array;
}

JSONValue &JSONArray::mutableAt(qsizetype index) { return m_d.mutableBegin()[size_t(index)]; }

void JSONArray::append(JSONValue value) { m_d.insert(m_d.size(), std::move(value)); }

void JSONArray::insert(qsizetype index, JSONValue value)
{
    m_d.insert(size_t(index), std::move(value));
}

void JSONArray::removeAt(qsizetype index) { m_d.erase(size_t(index)); }

void JSONArray::reserve(qsizetype size) { m_d.reserve(size_t(size)); }

bool JSONArray::isSharedWith(const JSONArray &other) const { return m_d.sharesWith(other.m_d); }

bool JSONArray::operator==(const JSONArray &other) const
{
    return m_d.sharesWith(other.m_d) ||
           std::equal(m_d.begin(), m_d.end(), other.m_d.begin(), other.m_d.end());
}

// ---------------------------------------------------------------------------------------------
// JSONValue

std::optional<double> JSONValue::number() const
{
    return isNumber() ? std::optional<double>(m_other.number) : std::nullopt;
}

std::optional<bool> JSONValue::boolean() const
{
    return isBool() ? std::optional<bool>(m_other.flag) : std::nullopt;
}

JSONObject JSONValue::toObject() const
{
    const JSONObject *o = object();
    return o ? *o : JSONObject();
}

JSONArray JSONValue::toArray() const
{
    const JSONArray *a = array();
    return a ? *a : JSONArray();
}

QString JSONValue::toString() const
{
    const QString *s = string();
    return s ? *s : QString();
}

bool JSONValue::operator==(const JSONValue &other) const
{
    const Type kind = type();
    if (kind != other.type())
        return false;
    switch (kind) {
    case Type::Null:
        return true;
    case Type::Bool:
        return m_other.flag == other.m_other.flag;
    case Type::Number:
        return m_other.number == other.m_other.number;
    case Type::String:
        return canonicallyEqual(m_text, other.m_text);
    case Type::Array:
        return m_other.array == other.m_other.array;
    default:
        return m_other.object == other.m_other.object;
    }
}

QString JSONRecord::operator[](const QString &key) const
{
    const JSONValue *v = fields.find(key);
    if (v && v->isString())
        return *v->string();
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Parser

namespace {

// Keys repeat from document to document (every scenario holds the same few), and so do short
// codes among the values (a mode, a level, a competency): an account of thousands of scenarios
// would otherwise hold each a thousand times. Each short plain text gets one copy for the whole
// process, never freed, that strings point at without owning: copying or dropping one then
// counts no reference, and the same key read in two documents is the same text, compared at a
// glance. Bounded, for texts with texts of their own; keys and values fill apart, so that
// values never crowd out the keys.
class TextPool
{
public:
    static TextPool &keys()
    {
        static TextPool *const pool = new TextPool(2048); // outlives every string into it
        return *pool;
    }
    static TextPool &values()
    {
        static TextPool *const pool = new TextPool(4096);
        return *pool;
    }

    // The text's shared copy, or a copy of its own once the pool is full.
    QString get(const unsigned char *s, size_t n, size_t hash)
    {
        const std::lock_guard lock(m_mutex);
        const size_t mask = m_table.size() - 1;
        size_t i = hash & mask;
        for (; m_table[i].units; i = (i + 1) & mask) {
            const Entry &e = m_table[i];
            if (e.hash == hash && e.size == n && std::equal(s, s + n, e.units))
                return QString::fromRawData(reinterpret_cast<const QChar *>(e.units), qsizetype(n));
        }
        if (m_count >= m_max)
            return QString::fromLatin1(reinterpret_cast<const char *>(s), qsizetype(n));
        if (m_chunks.empty() || m_used + n + 1 > kChunkUnits) {
            m_chunks.push_back(std::make_unique<char16_t[]>(kChunkUnits));
            m_used = 0;
        }
        char16_t *units = m_chunks.back().get() + m_used;
        std::copy(s, s + n, units);
        units[n] = 0;
        m_used += n + 1;
        m_table[i] = Entry{units, n, hash};
        ++m_count;
        return QString::fromRawData(reinterpret_cast<const QChar *>(units), qsizetype(n));
    }

private:
    explicit TextPool(size_t max)
        : m_max(max)
        , m_table(2 * max)
    {
    }

    static constexpr size_t kChunkUnits = 4096;
    struct Entry
    {
        const char16_t *units = nullptr;
        size_t size = 0;
        size_t hash = 0;
    };

    const size_t m_max;
    std::mutex m_mutex;
    std::vector<Entry> m_table;
    std::vector<std::unique_ptr<char16_t[]>> m_chunks;
    size_t m_used = 0;
    size_t m_count = 0;
};

// Deeper texts are refused rather than risking the stack.
constexpr int kMaxJSONDepth = 512;

// What the pretty writer takes for a text and for a number.
qsizetype writtenSize(const QString &text);
qsizetype writtenSize(double number);

class Parser
{
public:
    explicit Parser(QByteArrayView bytes)
        : m_p(reinterpret_cast<const unsigned char *>(bytes.data()))
        , m_begin(m_p)
        , m_end(m_p + bytes.size())
    {
        if (m_end - m_p >= 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
            m_p += 3;
    }

    // The size of the pretty text of what was parsed, counted on the way; none when the tree
    // differs from the text (repeated or recomposed keys).
    std::optional<qsizetype> prettySize() const
    {
        return m_prettyExact ? std::optional<qsizetype>(m_pretty) : std::nullopt;
    }

    JSONValue parseDocument()
    {
        skipSpace();
        JSONValue value = parseValue(0);
        skipSpace();
        if (m_p != m_end)
            fail(u"texte superflu après la valeur JSON."_s);
        return value;
    }

private:
    [[noreturn]] void fail(const QString &reason) const
    {
        const qsizetype offset = m_p - m_begin;
        throw JSONSyntaxError(L10n::fmt(u"Le texte JSON est mal formé à l’octet %lld : %@"_s,
                                        qint64(offset), L10n::tr(reason)),
                              offset);
    }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool consumeLiteral(const char *literal, size_t length)
    {
        if (size_t(m_end - m_p) >= length && std::memcmp(m_p, literal, length) == 0) {
            m_p += length;
            return true;
        }
        return false;
    }

    JSONValue parseValue(int depth)
    {
        if (m_p >= m_end)
            fail(u"fin de texte inattendue."_s);
        switch (*m_p) {
        case '{':
            return parseObject(depth + 1);
        case '[':
            return parseArray(depth + 1);
        case '"':
            return JSONValue(parseString(true));
        case 't':
            if (consumeLiteral("true", 4)) {
                m_pretty += 4;
                return JSONValue(true);
            }
            break;
        case 'f':
            if (consumeLiteral("false", 5)) {
                m_pretty += 5;
                return JSONValue(false);
            }
            break;
        case 'n':
            if (consumeLiteral("null", 4)) {
                m_pretty += 4;
                return JSONValue();
            }
            break;
        default:
            if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9')) {
                const double number = parseNumber();
                m_pretty += writtenSize(number);
                return JSONValue(number);
            }
        }
        fail(u"valeur inattendue."_s);
    }

    JSONValue parseObject(int depth)
    {
        if (depth > kMaxJSONDepth)
            fail(u"imbrication trop profonde."_s);
        ++m_p; // {
        skipSpace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            m_pretty += 2;
            return JSONValue(JSONObject());
        }
        // One scratch list per depth, reused, so each object allocates its members once.
        std::vector<JSONObject::Member> &members = scratch(m_memberScratch, depth);
        members.clear();
        bool keysCanonical = true;
        for (;;) {
            skipSpace();
            if (m_p >= m_end || *m_p != '"')
                fail(u"clé attendue."_s);
            bool plain = false;
            QString key = parseString(true, &plain);
            keysCanonical = keysCanonical && plain;
            if (!plain && m_prettyExact && canonicalKey(key) != key)
                m_prettyExact = false;
            skipSpace();
            if (m_p >= m_end || *m_p != ':')
                fail(u"« : » attendu."_s);
            ++m_p;
            skipSpace();
            JSONValue value = parseValue(depth);
            members.emplace_back(std::move(key), std::move(value));
            skipSpace();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            if (m_p < m_end && *m_p == '}') {
                ++m_p;
                break;
            }
            fail(u"« , » ou « } » attendu."_s);
        }
        const qsizetype count = qsizetype(members.size());
        m_pretty += containerSize(count, depth) + 2 * count; // and ": " after each key
        JSONObject *slot = keysCanonical ? repeatedSlot(members) : nullptr;
        if (slot && sameMembers(*slot, members)) {
            members.clear();
            return JSONValue(*slot);
        }
        JSONObject object = JSONObject::takeMembers(members, keysCanonical);
        m_prettyExact = m_prettyExact && object.size() == count;
        if (slot)
            *slot = object;
        return JSONValue(std::move(object));
    }

    // Small objects of literals, numbers and short texts repeat from record to record (a
    // default setting): one equal to the last of its kind shares its copy. Their slot, if any.
    JSONObject *repeatedSlot(const std::vector<JSONObject::Member> &members)
    {
        const size_t hash = smallObjectHash(members);
        if (hash == 0)
            return nullptr;
        if (!m_repeated)
            m_repeated = std::make_unique<JSONObject[]>(kRepeatedSlots);
        return &m_repeated[hash & (kRepeatedSlots - 1)];
    }

    // Nonzero for at most four members whose values are null, booleans, numbers or texts of up
    // to 24 units.
    static size_t smallObjectHash(const std::vector<JSONObject::Member> &members)
    {
        if (members.size() > 4)
            return 0;
        size_t h = members.size();
        for (const auto &[key, value] : members) {
            h = h * 31 + qHash(key);
            switch (value.type()) {
            case JSONValue::Type::Null:
                h = h * 31 + 1;
                break;
            case JSONValue::Type::Bool:
                h = h * 31 + 2 + size_t(*value.boolean());
                break;
            case JSONValue::Type::Number:
                h = h * 31 + size_t(std::bit_cast<quint64>(*value.number()));
                break;
            case JSONValue::Type::String:
                if (value.string()->size() > 24)
                    return 0;
                h = h * 31 + qHash(*value.string());
                break;
            default:
                return 0;
            }
        }
        return h | 1;
    }

    // Equal unit for unit and bit for bit, not merely canonically equal: the copy must be
    // the very text.
    static bool sameMembers(const JSONObject &object,
                            const std::vector<JSONObject::Member> &members)
    {
        if (object.size() != qsizetype(members.size()))
            return false;
        auto it = object.begin();
        for (const auto &[key, value] : members) {
            const JSONValue &other = it->second;
            if (it->first != key || other.type() != value.type())
                return false;
            if (const QString *text = value.string(); text && *text != *other.string())
                return false;
            if (const auto number = value.number();
                number &&
                std::bit_cast<quint64>(*number) != std::bit_cast<quint64>(*other.number()))
                return false;
            if (const auto flag = value.boolean(); flag && *flag != *other.boolean())
                return false;
            ++it;
        }
        return true;
    }

    JSONValue parseArray(int depth)
    {
        if (depth > kMaxJSONDepth)
            fail(u"imbrication trop profonde."_s);
        ++m_p; // [
        skipSpace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            m_pretty += 2;
            return JSONValue(JSONArray());
        }
        std::vector<JSONValue> &values = scratch(m_valueScratch, depth);
        values.clear();
        for (;;) {
            skipSpace();
            values.push_back(parseValue(depth));
            skipSpace();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                continue;
            }
            if (m_p < m_end && *m_p == ']') {
                ++m_p;
                break;
            }
            fail(u"« , » ou « ] » attendu."_s);
        }
        m_pretty += containerSize(qsizetype(values.size()), depth);
        return JSONValue(JSONArray::takeValues(values));
    }

    template <class T>
    static std::vector<T> &scratch(std::vector<std::unique_ptr<std::vector<T>>> &lists, int depth)
    {
        while (lists.size() <= size_t(depth))
            lists.push_back(std::make_unique<std::vector<T>>());
        return *lists[size_t(depth)];
    }

    // Brackets, commas and the indented line of each of `count` elements at nesting `depth`
    // (the root's members are at 1), and the closing bracket's line.
    static qsizetype containerSize(qsizetype count, int depth)
    {
        return 2 + (count - 1) + count * (1 + 2 * qsizetype(depth)) + 1 + 2 * qsizetype(depth - 1);
    }

    double parseNumber()
    {
        const unsigned char *start = m_p;
        const unsigned char *q = m_p;
        if (q < m_end && *q == '-')
            ++q;
        if (q >= m_end)
            fail(u"nombre incomplet."_s);
        if (*q == '0') {
            ++q;
        } else if (*q >= '1' && *q <= '9') {
            while (q < m_end && *q >= '0' && *q <= '9')
                ++q;
        } else {
            fail(u"nombre incomplet."_s);
        }
        if (q < m_end && *q == '.') {
            ++q;
            if (q >= m_end || *q < '0' || *q > '9') {
                m_p = q;
                fail(u"nombre incomplet."_s);
            }
            while (q < m_end && *q >= '0' && *q <= '9')
                ++q;
        }
        if (q < m_end && (*q == 'e' || *q == 'E')) {
            ++q;
            if (q < m_end && (*q == '+' || *q == '-'))
                ++q;
            if (q >= m_end || *q < '0' || *q > '9') {
                m_p = q;
                fail(u"nombre incomplet."_s);
            }
            while (q < m_end && *q >= '0' && *q <= '9')
                ++q;
        }
        double value = 0;
        const auto result = std::from_chars(reinterpret_cast<const char *>(start),
                                            reinterpret_cast<const char *>(q), value);
        if (result.ec == std::errc::result_out_of_range) {
            // Underflow reads as zero; overflow is not a representable number.
            const std::string text(reinterpret_cast<const char *>(start), size_t(q - start));
            value = std::strtod(text.c_str(), nullptr);
            if (!std::isfinite(value))
                fail(u"nombre trop grand."_s);
        } else if (result.ec != std::errc()) {
            fail(u"nombre incomplet."_s);
        }
        m_p = q;
        return value;
    }

    // Short plain texts repeat (keys, type codes): share one copy of each, from the process-wide
    // pools. Keys have a table of their own here, as they have a pool of their own.
    QString intern(const unsigned char *s, size_t n, bool key)
    {
        size_t h = 1469598103u;
        for (size_t i = 0; i < n; ++i)
            h = (h ^ s[i]) * 16777619u;
        if (!m_interned) {
            // Sized from the input, so that a small text pays for a small table.
            m_internedSize =
                std::clamp<size_t>(std::bit_ceil(size_t(m_end - m_begin) / 32 + 1), 16, 4096);
            m_interned = std::make_unique<QString[]>(m_internedSize);
        }
        if (key && !m_keys)
            m_keys = std::make_unique<QString[]>(kKeySlots);
        QString &slot = key ? m_keys[h & (kKeySlots - 1)] : m_interned[h & (m_internedSize - 1)];
        if (slot.size() == qsizetype(n) &&
            QLatin1StringView(reinterpret_cast<const char *>(s), qsizetype(n)) == slot)
            return slot;
        slot = n == 0 ? QString::fromLatin1(reinterpret_cast<const char *>(s), 0)
               : key  ? TextPool::keys().get(s, n, h)
                      : TextPool::values().get(s, n, h);
        return slot;
    }

    static uint hexValue(unsigned char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return 0x100;
    }

    uint parseHex4()
    {
        if (m_end - m_p < 4)
            fail(u"séquence \\u incomplète."_s);
        uint v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint d = hexValue(m_p[i]);
            if (d > 15)
                fail(u"séquence \\u incomplète."_s);
            v = (v << 4) | d;
        }
        m_p += 4;
        return v;
    }

    // Sixteen bytes at once: which end a plain run (quote, backslash, control character) and
    // which are not ASCII, as bit masks (bit i for byte i).
    static constexpr qsizetype kBlock = 16;
    struct BlockMasks
    {
        unsigned special;
        unsigned high;
    };

    static BlockMasks classify(const unsigned char *p)
    {
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
        const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
        const __m128i control =
            _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xE0))), _mm_setzero_si128());
        return {unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control))),
                unsigned(_mm_movemask_epi8(v))};
#else
        BlockMasks masks{0, 0};
        for (int i = 0; i < kBlock; ++i) {
            if (p[i] == '"' || p[i] == '\\' || p[i] < 0x20)
                masks.special |= 1u << i;
            if (p[i] >= 0x80)
                masks.high |= 1u << i;
        }
        return masks;
#endif
    }

    // Widens sixteen bytes to sixteen UTF-16 units.
    static void widen(const unsigned char *p, char16_t *w)
    {
#if defined(__SSE2__)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w + 8),
                         _mm_unpackhi_epi8(v, _mm_setzero_si128()));
#else
        for (int i = 0; i < kBlock; ++i)
            w[i] = p[i];
#endif
    }

    // *plain tells whether the text was ASCII without escapes (so already canonical).
    QString parseString(bool internShort, bool *plain = nullptr)
    {
        ++m_p; // opening quote
        const unsigned char *start = m_p;
        const unsigned char *q = m_p;
        bool nonAscii = false;
        bool escaped = false;
        for (;;) {
            // A block at a time up to the first quote, backslash or control character.
            while (m_end - q >= kBlock) {
                const BlockMasks masks = classify(q);
                if (masks.special) {
                    const int n = std::countr_zero(masks.special);
                    nonAscii = nonAscii || (masks.high & ((1u << n) - 1)) != 0;
                    q += n;
                    break;
                }
                nonAscii = nonAscii || masks.high != 0;
                q += kBlock;
            }
            if (q >= m_end) {
                m_p = q;
                fail(u"texte non terminé."_s);
            }
            const unsigned char c = *q;
            if (c == '"')
                break;
            if (c == '\\') {
                escaped = true;
                break;
            }
            if (c < 0x20) {
                m_p = q;
                fail(u"caractère de contrôle dans un texte."_s);
            }
            nonAscii = nonAscii || c >= 0x80;
            ++q;
        }
        if (plain)
            *plain = !nonAscii && !escaped;
        if (!escaped) {
            // Without escapes the writer gives back the very bytes.
            m_pretty += (q - start) + 2;
        }
        if (!escaped && !nonAscii) {
            const size_t n = size_t(q - start);
            m_p = q + 1;
            if (internShort && n <= 24)
                return intern(start, n, plain != nullptr);
            return QString::fromLatin1(reinterpret_cast<const char *>(start), qsizetype(n));
        }

        // Each byte yields at most one UTF-16 unit, so the bytes up to the closing quote bound
        // the text's length. Without escapes the scan above already found that quote.
        const unsigned char *close = q;
        if (escaped) {
            while (close < m_end) {
                if (m_end - close >= kBlock) {
                    const BlockMasks masks = classify(close);
                    if (!masks.special) {
                        close += kBlock;
                        continue;
                    }
                    // Control characters are refused later, in reading order.
                    close += std::countr_zero(masks.special);
                }
                if (*close == '"')
                    break;
                close += (*close == '\\' && m_end - close >= 2) ? 2 : 1;
            }
        }
        qsizetype room = qMin(close, m_end) - start + 2;
        if (!escaped) {
            // Each character's first byte stands for one unit (two past U+FFFF), and a text that
            // is not valid UTF-8 fails before it writes past them: the text gets exactly its
            // room, where a unit per byte would leave an accented text's slack in every copy.
            room = 0;
            for (const unsigned char *b = start; b < q; ++b)
                room += qsizetype((*b & 0xC0) != 0x80) + qsizetype(*b >= 0xF0);
        }
        QString text = decodeString(start, room);
        if (escaped)
            m_pretty += writtenSize(text);
        return text;
    }

    // One pass from start to the closing quote: validates UTF-8 (so no text is silently
    // altered), resolves escapes and widens runs of plain ASCII eight bytes at a time.
    // Fails at the first offending byte, in reading order.
    QString decodeString(const unsigned char *start, qsizetype bound)
    {
        QString out(bound, Qt::Uninitialized);
        char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
        char16_t *w = begin;
        m_p = start;
        for (;;) {
            // Plain ASCII a block at a time; the whole block is widened when the text has room
            // for it, and only its plain prefix is kept.
            while (m_end - m_p >= kBlock && (w - begin) + kBlock <= bound) {
                const BlockMasks masks = classify(m_p);
                const unsigned stop = masks.special | masks.high;
                widen(m_p, w);
                const int n = stop ? std::countr_zero(stop) : int(kBlock);
                w += n;
                m_p += n;
                if (stop)
                    break;
            }
            if (m_p >= m_end)
                fail(u"texte non terminé."_s);
            const unsigned char c = *m_p;
            if (c == '"') {
                ++m_p;
                break;
            }
            if (c < 0x80) {
                if (c < 0x20)
                    fail(u"caractère de contrôle dans un texte."_s);
                if (c != '\\') {
                    *w++ = c;
                    ++m_p;
                    continue;
                }
                ++m_p;
                if (m_p >= m_end)
                    fail(u"texte non terminé."_s);
                const unsigned char e = *m_p++;
                switch (e) {
                case '"':
                    *w++ = u'"';
                    break;
                case '\\':
                    *w++ = u'\\';
                    break;
                case '/':
                    *w++ = u'/';
                    break;
                case 'b':
                    *w++ = u'\b';
                    break;
                case 'f':
                    *w++ = u'\f';
                    break;
                case 'n':
                    *w++ = u'\n';
                    break;
                case 'r':
                    *w++ = u'\r';
                    break;
                case 't':
                    *w++ = u'\t';
                    break;
                case 'u':
                    // Lone surrogates are kept as they are, so no text is lost.
                    *w++ = char16_t(parseHex4());
                    break;
                default:
                    --m_p;
                    fail(u"séquence d’échappement inconnue."_s);
                }
                continue;
            }
            // Multi-byte UTF-8 sequence; overlong forms, surrogates and values past U+10FFFF
            // are refused.
            uint cp = 0;
            int extra = 0;
            uint min = 0;
            if ((c & 0xE0) == 0xC0) {
                cp = c & 0x1F;
                extra = 1;
                min = 0x80;
            } else if ((c & 0xF0) == 0xE0) {
                cp = c & 0x0F;
                extra = 2;
                min = 0x800;
            } else if ((c & 0xF8) == 0xF0) {
                cp = c & 0x07;
                extra = 3;
                min = 0x10000;
            } else {
                fail(u"UTF-8 invalide."_s);
            }
            if (m_end - m_p <= extra)
                fail(u"UTF-8 invalide."_s);
            for (int i = 1; i <= extra; ++i) {
                const unsigned char cc = m_p[i];
                if ((cc & 0xC0) != 0x80)
                    fail(u"UTF-8 invalide."_s);
                cp = (cp << 6) | (cc & 0x3F);
            }
            if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                fail(u"UTF-8 invalide."_s);
            m_p += extra + 1;
            if (cp >= 0x10000) {
                *w++ = QChar::highSurrogate(cp);
                *w++ = QChar::lowSurrogate(cp);
            } else {
                *w++ = char16_t(cp);
            }
        }
        const qsizetype length = w - begin;
        out.resize(length);
        // Escapes take more bytes than units: a held text keeps no slack of a heap granule.
        if (out.capacity() - length >= 8)
            out.squeeze();
        return out;
    }

    const unsigned char *m_p;
    const unsigned char *m_begin;
    const unsigned char *m_end;
    qsizetype m_pretty = 0;
    bool m_prettyExact = true;
    static constexpr size_t kRepeatedSlots = 256;
    std::unique_ptr<JSONObject[]> m_repeated;
    std::unique_ptr<QString[]> m_interned;
    size_t m_internedSize = 0;
    static constexpr size_t kKeySlots = 256; // documents mostly use a few dozen keys
    std::unique_ptr<QString[]> m_keys;
    // Grown as the text nests; each list on its own, since outer levels hold on to theirs.
    std::vector<std::unique_ptr<std::vector<JSONObject::Member>>> m_memberScratch;
    std::vector<std::unique_ptr<std::vector<JSONValue>>> m_valueScratch;
};

// ---------------------------------------------------------------------------------------------
// Writer

// The bytes of one JSON text, grown by doubling and written through a raw cursor: the writer's
// small appends are then a bounds check and a copy.
class ByteSink
{
public:
    QByteArray take()
    {
        m_out.resize(m_size);
        return std::move(m_out);
    }

    // Room for n more bytes, at the cursor.
    char *room(qsizetype n)
    {
        if (m_size + n > m_out.size())
            m_out.resize(std::max(m_size + n, m_out.size() * 2 + 256));
        return m_out.data() + m_size;
    }
    void advance(qsizetype n) { m_size += n; }

    void put(char c)
    {
        *room(1) = c;
        ++m_size;
    }
    void put(const char *text, qsizetype n)
    {
        std::memcpy(room(n), text, size_t(n));
        m_size += n;
    }
    void spaces(qsizetype n)
    {
        std::memset(room(n), ' ', size_t(n));
        m_size += n;
    }
    void string(const QString &text);
    static constexpr bool full() { return false; }

private:
    QByteArray m_out;
    qsizetype m_size = 0;
};

// Counts what ByteSink would hold, writing nothing; stops soon after passing the bound.
class CountingSink
{
public:
    explicit CountingSink(qsizetype bound)
        : m_bound(bound)
    {
    }
    qsizetype size() const { return m_size; }
    bool full() const { return m_size > m_bound; }
    void put(char) { ++m_size; }
    void put(const char *, qsizetype n) { m_size += n; }
    void spaces(qsizetype n) { m_size += n; }
    void string(const QString &text);

private:
    qsizetype m_bound = 0;
    qsizetype m_size = 0;
};

// Code units that are written as they are: printable ASCII but the quote and the backslash.
inline bool isVerbatim(char16_t c) { return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\'; }

#if defined(__SSE2__)
// Mask of the eight units at p that are not written as they are (two bits per unit).
inline unsigned nonVerbatimMask(const char16_t *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Signed compares are safe: units of 0x8000 and above read as negative, hence below 0x20.
    const __m128i low = _mm_cmplt_epi16(v, _mm_set1_epi16(0x20));
    const __m128i high = _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7F));
    const __m128i quote = _mm_cmpeq_epi16(v, _mm_set1_epi16('"'));
    const __m128i backslash = _mm_cmpeq_epi16(v, _mm_set1_epi16('\\'));
    return unsigned(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(low, high), _mm_or_si128(quote, backslash))));
}
#endif

// Length of the run of verbatim units at the start of [p, end).
inline qsizetype verbatimRun(const char16_t *p, const char16_t *end)
{
    const char16_t *q = p;
#if defined(__SSE2__)
    while (end - q >= 8) {
        const unsigned mask = nonVerbatimMask(q);
        if (mask)
            return (q - p) + std::countr_zero(mask) / 2;
        q += 8;
    }
#endif
    while (q < end && isVerbatim(*q))
        ++q;
    return q - p;
}

void ByteSink::string(const QString &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    put('"');
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = p + text.size();
    while (p < end) {
        const qsizetype run = verbatimRun(p, end);
        if (run) {
            char *w = room(run);
            qsizetype i = 0;
#if defined(__SSE2__)
            for (; i + 8 <= run; i += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
                _mm_storel_epi64(reinterpret_cast<__m128i *>(w + i), _mm_packus_epi16(v, v));
            }
#endif
            for (; i < run; ++i)
                w[i] = char(p[i]);
            advance(run);
            p += run;
            continue;
        }
        const char16_t c = *p;
        if (c < 0x80) {
            switch (c) {
            case u'"':
                put("\\\"", 2);
                break;
            case u'\\':
                put("\\\\", 2);
                break;
            case u'\n':
                put("\\n", 2);
                break;
            case u'\r':
                put("\\r", 2);
                break;
            case u'\t':
                put("\\t", 2);
                break;
            case u'\b':
                put("\\b", 2);
                break;
            case u'\f':
                put("\\f", 2);
                break;
            default: {
                const char esc[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                put(esc, 6);
            }
            }
            ++p;
            continue;
        }
        uint cp = c;
        if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            cp = QChar::surrogateToUcs4(c, p[1]);
            p += 2;
        } else if (QChar::isSurrogate(c)) {
            const char esc[] = {
                '\\',       'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15],
                hex[c & 15]};
            put(esc, 6);
            ++p;
            continue;
        } else {
            ++p;
        }
        char *w = room(4);
        if (cp < 0x800) {
            w[0] = char(0xC0 | (cp >> 6));
            w[1] = char(0x80 | (cp & 0x3F));
            advance(2);
        } else if (cp < 0x10000) {
            w[0] = char(0xE0 | (cp >> 12));
            w[1] = char(0x80 | ((cp >> 6) & 0x3F));
            w[2] = char(0x80 | (cp & 0x3F));
            advance(3);
        } else {
            w[0] = char(0xF0 | (cp >> 18));
            w[1] = char(0x80 | ((cp >> 12) & 0x3F));
            w[2] = char(0x80 | ((cp >> 6) & 0x3F));
            w[3] = char(0x80 | (cp & 0x3F));
            advance(4);
        }
    }
    put('"');
}

// The bytes one unit (or surrogate pair) at p takes; advances p.
inline qsizetype escapedSize(const char16_t *&p, const char16_t *end)
{
    const char16_t c = *p++;
    if (c < 0x80) {
        if (isVerbatim(c))
            return 1;
        const bool shortEscape = c == u'"' || c == u'\\' || c == u'\n' || c == u'\r' ||
                                 c == u'\t' || c == u'\b' || c == u'\f';
        return shortEscape ? 2 : 6;
    }
    if (c < 0x800)
        return 2;
    if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
        ++p;
        return 4;
    }
    return QChar::isSurrogate(c) ? 6 : 3;
}

void CountingSink::string(const QString &text)
{
    m_size += 2;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = p + text.size();
#if defined(__SSE2__)
    // Eight units at a time while none needs an escape or is a surrogate: one byte each, one
    // more from U+0080 and another from U+0800. Other blocks are counted unit by unit.
    const auto atLeast = [](__m128i flipped, int bound) {
        return _mm_cmpgt_epi16(flipped, _mm_set1_epi16(short((bound - 1) ^ 0x8000)));
    };
    // Lanes count the extra bytes, -1 per compare that holds; summed before they could overflow.
    __m128i extra = _mm_setzero_si128();
    int pending = 0;
    const auto flush = [&] {
        const __m128i pairs = _mm_madd_epi16(extra, _mm_set1_epi16(-1));
        alignas(16) qint32 sums[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(sums), pairs);
        m_size += qsizetype(sums[0]) + sums[1] + sums[2] + sums[3];
        extra = _mm_setzero_si128();
        pending = 0;
    };
    while (end - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // Flipped so that signed compares order the units as unsigned numbers.
        const __m128i u = _mm_xor_si128(v, _mm_set1_epi16(short(0x8000)));
        const __m128i surrogate = _mm_andnot_si128(atLeast(u, 0xE000), atLeast(u, 0xD800));
        const __m128i stop = _mm_or_si128(
            _mm_or_si128(_mm_andnot_si128(atLeast(u, 0x20), _mm_set1_epi16(-1)), surrogate),
            _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')),
                         _mm_cmpeq_epi16(v, _mm_set1_epi16('\\'))));
        if (_mm_movemask_epi8(stop)) {
            const char16_t *const blockEnd = p + 8;
            while (p < blockEnd)
                m_size += escapedSize(p, end);
            continue;
        }
        m_size += 8;
        extra = _mm_add_epi16(extra, _mm_add_epi16(atLeast(u, 0x80), atLeast(u, 0x800)));
        if (++pending == 16000)
            flush();
        p += 8;
    }
    flush();
#endif
    while (p < end)
        m_size += escapedSize(p, end);
}

template <class Sink> class Writer
{
public:
    Writer(Sink &out, JSONWriteOptions options)
        : m_out(out)
        , m_options(options)
    {
    }

    void write(const JSONValue &value, int depth)
    {
        switch (value.type()) {
        case JSONValue::Type::Null:
            m_out.put("null", 4);
            break;
        case JSONValue::Type::Bool:
            if (*value.boolean())
                m_out.put("true", 4);
            else
                m_out.put("false", 5);
            break;
        case JSONValue::Type::Number:
            writeNumber(*value.number());
            break;
        case JSONValue::Type::String:
            m_out.string(*value.string());
            break;
        case JSONValue::Type::Array: {
            const JSONArray &array = *value.array();
            if (array.isEmpty()) {
                m_out.put("[]", 2);
                break;
            }
            m_out.put('[');
            bool first = true;
            for (const JSONValue &element : array) {
                if (!first)
                    m_out.put(',');
                first = false;
                newline(depth + 1);
                write(element, depth + 1);
                if (m_out.full())
                    return;
            }
            newline(depth);
            m_out.put(']');
            break;
        }
        case JSONValue::Type::Object: {
            const JSONObject &object = *value.object();
            if (object.isEmpty()) {
                m_out.put("{}", 2);
                break;
            }
            m_out.put('{');
            bool first = true;
            for (const auto &[key, member] : object) {
                if (!first)
                    m_out.put(',');
                first = false;
                newline(depth + 1);
                m_out.string(key);
                if (m_options.pretty)
                    m_out.put(": ", 2);
                else
                    m_out.put(':');
                write(member, depth + 1);
                if (m_out.full())
                    return;
            }
            newline(depth);
            m_out.put('}');
            break;
        }
        }
    }

private:
    void newline(int depth)
    {
        if (!m_options.pretty)
            return;
        m_out.put('\n');
        m_out.spaces(qsizetype(depth) * 2);
    }

    void writeNumber(double d)
    {
        if (!std::isfinite(d))
            throw JSONWriteError(L10n::tr(u"Un nombre non fini ne peut pas être écrit en JSON."_s));
        char buffer[64];
        std::to_chars_result result;
        if (d == std::trunc(d) && std::abs(d) < 9007199254740992.0)
            result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(d));
        else
            result = std::to_chars(buffer, buffer + sizeof buffer, d);
        m_out.put(buffer, result.ptr - buffer);
    }

    Sink &m_out;
    JSONWriteOptions m_options;
};

qsizetype writtenSize(const QString &text)
{
    CountingSink sink(std::numeric_limits<qsizetype>::max());
    sink.string(text);
    return sink.size();
}

qsizetype writtenSize(double number)
{
    CountingSink sink(std::numeric_limits<qsizetype>::max());
    Writer<CountingSink>(sink, {}).write(JSONValue(number), 0);
    return sink.size();
}

} // namespace

JSONValue JSONValue::parse(QByteArrayView bytes)
{
    Parser parser(bytes);
    return parser.parseDocument();
}

JSONValue JSONValue::parse(QByteArrayView bytes, qsizetype *prettySize)
{
    Parser parser(bytes);
    JSONValue value = parser.parseDocument();
    if (prettySize)
        *prettySize = parser.prettySize().value_or(-1);
    return value;
}

QByteArray JSONValue::toJson(JSONWriteOptions options) const
{
    ByteSink sink;
    Writer<ByteSink>(sink, options).write(*this, 0);
    return sink.take();
}

qsizetype JSONValue::jsonSize(JSONWriteOptions options, qsizetype bound, int depth) const
{
    CountingSink sink(bound);
    Writer<CountingSink>(sink, options).write(*this, depth);
    return sink.size();
}

} // namespace lumetra
