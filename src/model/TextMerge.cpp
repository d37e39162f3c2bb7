#include "model/TextMerge.h"

#include "model/JSONValue.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumetra {

namespace {

// The Unicode White_Space property.
bool isWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

char32_t firstScalar(QStringView text, qsizetype at)
{
    const char16_t c = text[at].unicode();
    if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[at + 1].unicode());
    return c;
}

// Below U+0300 no character combines with its neighbour except CR LF, nor in the general
// punctuation U+2002–U+206F but for the joiners U+200C and U+200D: in a text of those, code
// units are user-perceived characters.
bool simpleGraphemes(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x300 || (u >= 0x2002 && u <= 0x206F && u != 0x200C && u != 0x200D);
    });
}

#if defined(__SSE2__)
// Bit i set when units[i] (i < 8) is white space; for units that are characters on their own.
unsigned whiteSpaceMask(const char16_t *units)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
    const auto in = [&v](char16_t low, char16_t high) {
        return _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(short(low))),
                                              _mm_set1_epi16(short(high - low))),
                               _mm_setzero_si128());
    };
    const auto is = [&v](char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(c))); };
    const __m128i spaces = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(in(0x09, 0x0D), is(0x20)), _mm_or_si128(is(0x85), is(0xA0))),
        _mm_or_si128(_mm_or_si128(is(0x1680), in(0x2000, 0x200A)),
                     _mm_or_si128(_mm_or_si128(in(0x2028, 0x2029), is(0x202F)),
                                  _mm_or_si128(is(0x205F), is(0x3000)))));
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(spaces, _mm_setzero_si128())));
}
#endif

// Characters that are in canonical form, never combine with a neighbour and never decompose:
// a text made of them is its own canonical form, and the form of a text splits before them.
bool plain(char16_t c) { return c < 0x300 || (c >= 0x2002 && c <= 0x206F); }

bool allPlain(QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
#if defined(__SSE2__)
    // Eight units at once: below U+0300, or in U+2002–U+206F.
    for (; end - p >= 8; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i low = _mm_subs_epu16(v, _mm_set1_epi16(0x2FF));
        const __m128i punct = _mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(0x2002)),
                                             _mm_set1_epi16(0x206F - 0x2002));
        const __m128i zero = _mm_setzero_si128();
        if (_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(punct, zero))) != 0xFFFF)
            return false;
    }
#endif
    return std::all_of(p, end, [](char16_t c) { return plain(c); });
}

// How many units a and b share at their starts, looking at n at most.
qsizetype commonStart(const char16_t *a, const char16_t *b, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; n - i >= 8; i += 8) {
        const int same = _mm_movemask_epi8(
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + i)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + i))));
        if (same != 0xFFFF)
            return i + std::countr_one(unsigned(same)) / 2;
    }
#endif
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// How many units the texts ending before aEnd and bEnd share at their ends, n at most.
qsizetype commonEnd(const char16_t *aEnd, const char16_t *bEnd, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    for (; n - i >= 8; i += 8) {
        const int same = _mm_movemask_epi8(
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(aEnd - i - 8)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i *>(bEnd - i - 8))));
        if (same != 0xFFFF)
            return i + std::countl_one(unsigned(same) << 16) / 2;
    }
#endif
    while (i < n && aEnd[-1 - i] == bEnd[-1 - i])
        ++i;
    return i;
}

// Canonical equality that normalises only the part where the texts differ.
bool sameTexts(QStringView a, bool plainA, QStringView b, bool plainB)
{
    if (a == b)
        return true;
    if (plainA && plainB)
        return false;
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype head = commonStart(a.utf16(), b.utf16(), shorter);
    const auto boundary = [](QStringView t, qsizetype at) {
        return at >= t.size() || plain(t[at].unicode());
    };
    while (head > 0 && !(boundary(a, head) && boundary(b, head)))
        --head;
    qsizetype tail = commonEnd(a.utf16() + a.size(), b.utf16() + b.size(), shorter - head);
    while (tail > 0 && !(plain(a[a.size() - tail].unicode())))
        --tail;
    const QStringView x = a.mid(head, a.size() - head - tail);
    const QStringView y = b.mid(head, b.size() - head - tail);
    // Both already canonical and not the same code units.
    if (allPlain(x) && allPlain(y))
        return false;
    return canonicallyEqual(x, y);
}

// Tokens are mostly a few units long, most compared equal to their like: inline, unit by unit.
bool sameToken(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    const char16_t *x = a.utf16();
    const char16_t *y = b.utf16();
    if (x == y)
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (x[i] != y[i])
            return false;
    }
    return true;
}

// One token sequence: the views and, for comparing, an id per canonical token text.
struct Sequence
{
    std::vector<QStringView> views;
    std::vector<int> ids;
};

// Ids by canonical token text, in a flat open-addressed table of views: the tokens are views into
// the caller's texts, which outlive the merge, and only tokens that are not plain get a
// canonical copy of their own.
class Interner
{
public:
    explicit Interner(qsizetype expected)
    {
        size_t capacity = 64;
        while (capacity < size_t(expected) * 2)
            capacity *= 2;
        m_slots.assign(capacity, Slot{0, -1});
        m_keys.reserve(size_t(expected));
    }

    // With a guide (the base, interned first), a side's token that is the guide's next token
    // takes its id without a lookup: sides mostly repeat the base.
    Sequence intern(const QList<QStringView> &tokens, bool plainText = false,
                    const Sequence *guide = nullptr)
    {
        Sequence s;
        s.views.assign(tokens.begin(), tokens.end());
        s.ids.reserve(size_t(tokens.size()));
        if (!guide && plainText) {
            // A batch of hashes first, so that the table's lines are fetched while they are used.
            constexpr qsizetype kBatch = 16;
            size_t hashes[kBatch];
            for (qsizetype at = 0; at < tokens.size(); at += kBatch) {
                const qsizetype count = std::min(kBatch, tokens.size() - at);
                for (qsizetype i = 0; i < count; ++i) {
                    hashes[i] = hashOf(tokens[at + i]);
                    __builtin_prefetch(&m_slots[hashes[i] & (m_slots.size() - 1)]);
                }
                for (qsizetype i = 0; i < count; ++i)
                    noteBase(s, id(tokens[at + i], hashes[i]));
            }
            return s;
        }
        size_t next = 0;
        for (QStringView t : tokens) {
            if (guide && next < guide->views.size() && sameToken(guide->views[next], t)) {
                s.ids.push_back(guide->ids[next++]);
                continue;
            }
            const int found = id(t, plainText);
            if (!guide) {
                noteBase(s, found);
                continue;
            }
            s.ids.push_back(found);
            if (size_t(found) < m_basePosition.size() && m_basePosition[size_t(found)] >= 0)
                next = size_t(m_basePosition[size_t(found)]) + 1;
            else
                ++next;
        }
        return s;
    }

private:
    void noteBase(Sequence &s, int found)
    {
        s.ids.push_back(found);
        m_basePosition.resize(m_keys.size(), -1);
        int &at = m_basePosition[size_t(found)];
        at = at == -1 ? int(s.ids.size()) - 1 : -2;
    }

    struct Slot
    {
        size_t hash;
        int id;
    };

    int id(QStringView token, bool plainText)
    {
        if (plainText || allPlain(token))
            return id(token);
        const QString key = canonicalKey(token.toString());
        const int before = int(m_keys.size());
        const int found = id(key);
        if (found == before) {
            // A new key: keep the canonical text its view points into.
            m_owned.push_back(key);
            m_keys.back() = m_owned.back();
        }
        return found;
    }

    // Seeded like QHash, so that crafted texts cannot make every line collide; mixed so that
    // the index bits depend on the whole hash (similar lines clustered).
    size_t hashOf(QStringView key) const
    {
        return size_t((quint64(qHash(key, m_seed)) * 0x9E3779B97F4A7C15ULL) >> 32);
    }

    int id(QStringView key) { return id(key, hashOf(key)); }

    int id(QStringView key, size_t hash)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.id < 0) {
                slot = Slot{hash, int(m_keys.size())};
                m_keys.push_back(key);
                if (m_keys.size() * 2 > m_slots.size())
                    grow();
                return int(m_keys.size()) - 1;
            }
            if (slot.hash == hash && sameToken(m_keys[size_t(slot.id)], key))
                return slot.id;
        }
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2, Slot{0, -1});
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.id < 0)
                continue;
            size_t i = slot.hash & mask;
            while (m_slots[i].id >= 0)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    size_t m_seed = QHashSeed::globalSeed();
    std::vector<Slot> m_slots;
    std::vector<QStringView> m_keys;
    // A moved QString keeps its text where it was, so the views stay valid as this grows.
    std::vector<QString> m_owned;
    // Per id: its one position in the base, -1 when absent there, -2 when repeated.
    std::vector<int> m_basePosition;
};

// Greedy Myers O(ND): marks removed base positions and inserted other positions. False when
// the distance exceeds maxEditDistance.
bool shortestEdit(const std::vector<int> &a, const std::vector<int> &b, std::vector<char> &removed,
                  std::vector<char> &inserted)
{
    const qsizetype n = qsizetype(a.size());
    const qsizetype m = qsizetype(b.size());
    removed.assign(size_t(n), 0);
    inserted.assign(size_t(m), 0);
    const qsizetype maxD = std::min(n + m, TextMerge::maxEditDistance);
    // Row d holds the furthest x of step d on diagonals -d, -d+2, ..., d; the rows are kept
    // for reading the script back. They live in blocks that grow geometrically, so that a
    // long trace is never copied. Token counts fit an int (the ids do).
    std::vector<std::unique_ptr<std::int32_t[]>> blocks;
    std::vector<std::int32_t *> rows;
    rows.reserve(size_t(std::min<qsizetype>(maxD, 64) + 1));
    size_t blockSize = 0, blockUsed = 0;
    const auto newRow = [&](size_t size) {
        if (blocks.empty() || blockUsed + size > blockSize) {
            blockSize = std::max(size, std::max<size_t>(64, blockSize * 2));
            blocks.emplace_back(new std::int32_t[blockSize]);
            blockUsed = 0;
        }
        std::int32_t *row = blocks.back().get() + blockUsed;
        blockUsed += size;
        rows.push_back(row);
        return row;
    };
    const int *const pa = a.data();
    const int *const pb = b.data();

    for (qsizetype d = 0; d <= maxD; ++d) {
        std::int32_t *const row = newRow(size_t(d + 1));
        const std::int32_t *const prev = d ? rows[size_t(d - 1)] : nullptr;
        for (qsizetype i = 0; i <= d; ++i) {
            const qsizetype k = 2 * i - d;
            // Diagonal k - 1 of the previous step is at i - 1, diagonal k + 1 at i.
            qsizetype x;
            if (d == 0)
                x = 0;
            else if (i == 0 || (i != d && prev[i - 1] < prev[i]))
                x = prev[i];
            else
                x = qsizetype(prev[i - 1]) + 1;
            qsizetype y = x - k;
            while (x < n && y < m && pa[x] == pb[y]) {
                ++x;
                ++y;
            }
            row[i] = std::int32_t(x);
            if (x < n || y < m)
                continue;

            // Read the script back from the end.
            qsizetype cx = n, cy = m;
            for (qsizetype e = d; e > 0; --e) {
                const std::int32_t *const before = rows[size_t(e - 1)];
                const qsizetype ck = cx - cy;
                const qsizetype at = (ck + e) / 2;
                const bool down = ck == -e || (ck != e && before[at - 1] < before[at]);
                const qsizetype pk = down ? ck + 1 : ck - 1;
                const qsizetype px = before[(pk + e - 1) / 2];
                const qsizetype py = px - pk;
                if (down)
                    inserted[size_t(py)] = 1;
                else
                    removed[size_t(px)] = 1;
                cx = px;
                cy = py;
            }
            return true;
        }
    }
    return false;
}

struct Hunk
{
    qsizetype start = 0; // base tokens [start, end) are replaced
    qsizetype end = 0;
    qsizetype from = 0; // by the side's tokens [from, to)
    qsizetype to = 0;
    bool local = false;

    bool insertion() const { return start == end; }
};

bool hunks(const Sequence &base, const Sequence &other, bool local, std::vector<Hunk> &out)
{
    std::vector<char> removed, inserted;
    if (!shortestEdit(base.ids, other.ids, removed, inserted))
        return false;
    const qsizetype n = qsizetype(base.ids.size());
    const qsizetype m = qsizetype(other.ids.size());
    qsizetype j = 0, i = 0;
    for (;;) {
        while (i < m && j < n && !removed[size_t(j)] && !inserted[size_t(i)]) {
            ++i;
            ++j;
        }
        if (i >= m && j >= n)
            break;
        Hunk h{j, j, i, i, local};
        for (bool moved = true; moved;) {
            moved = false;
            for (; j < n && removed[size_t(j)]; ++j)
                moved = true;
            for (; i < m && inserted[size_t(i)]; ++i)
                moved = true;
        }
        h.end = j;
        h.to = i;
        if (h.insertion() && h.from == h.to)
            break; // a script that does not cover both lists; never produced
        out.push_back(h);
    }
    return true;
}

bool conflict(const Hunk &a, const Hunk &b)
{
    if (a.local == b.local)
        return false;
    if (a.insertion() && b.insertion())
        return a.start == b.start;
    if (a.insertion())
        return b.start < a.start && a.start < b.end;
    if (b.insertion())
        return a.start < b.start && b.start < a.end;
    return a.start < b.end && b.start < a.end;
}

struct Token
{
    int id;
    QStringView view;
};

void appendBase(const Sequence &base, qsizetype from, qsizetype to, std::vector<Token> &out)
{
    for (qsizetype p = from; p < to; ++p)
        out.push_back({base.ids[size_t(p)], base.views[size_t(p)]});
}

void appendSide(const Sequence &side, const Hunk &h, std::vector<Token> &out)
{
    for (qsizetype p = h.from; p < h.to; ++p)
        out.push_back({side.ids[size_t(p)], side.views[size_t(p)]});
}

// The group's range as one side changed it, with only that side's members applied.
std::vector<Token> render(const Sequence &base, const Sequence &side,
                          const std::vector<Hunk> &group, bool local, qsizetype start,
                          qsizetype end)
{
    std::vector<Token> out;
    qsizetype at = start;
    for (const Hunk &h : group) {
        if (h.local != local)
            continue;
        appendBase(base, at, h.start, out);
        appendSide(side, h, out);
        at = h.end;
    }
    appendBase(base, at, end, out);
    return out;
}

bool sameTokens(const std::vector<Token> &a, const std::vector<Token> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Token &x, const Token &y) { return x.id == y.id; });
}

std::optional<std::vector<Token>> mergeSequences(const Sequence &base, const Sequence &local,
                                                 const Sequence &remote)
{
    std::vector<Hunk> all;
    all.reserve(16);
    if (!hunks(base, local, true, all) || !hunks(base, remote, false, all))
        return std::nullopt;
    std::sort(all.begin(), all.end(), [](const Hunk &a, const Hunk &b) {
        if (a.start != b.start)
            return a.start < b.start;
        if (a.end != b.end)
            return a.end < b.end;
        return a.local && !b.local;
    });

    std::vector<Token> out;
    out.reserve(base.ids.size() + local.ids.size() / 8 + remote.ids.size() / 8);
    qsizetype cursor = 0;
    std::vector<Hunk> group;
    for (size_t next = 0; next < all.size();) {
        group.assign(1, all[next++]);
        while (next < all.size() && std::any_of(group.begin(), group.end(), [&](const Hunk &h) {
                   return conflict(h, all[next]);
               })) {
            group.push_back(all[next++]);
        }
        const qsizetype start = group.front().start;
        qsizetype end = start;
        bool hasLocal = false, hasRemote = false, insertionsOnly = true;
        for (const Hunk &h : group) {
            end = std::max(end, h.end);
            (h.local ? hasLocal : hasRemote) = true;
            insertionsOnly = insertionsOnly && h.insertion();
        }
        if (start < cursor)
            return std::nullopt; // would write base tokens twice; the grouping rules exclude it
        appendBase(base, cursor, start, out);

        if (!hasLocal || !hasRemote) {
            const std::vector<Token> one =
                render(base, hasLocal ? local : remote, group, hasLocal, start, end);
            out.insert(out.end(), one.begin(), one.end());
        } else if (insertionsOnly) {
            const std::vector<Token> mine = render(base, local, group, true, start, end);
            const std::vector<Token> theirs = render(base, remote, group, false, start, end);
            out.insert(out.end(), mine.begin(), mine.end());
            if (!sameTokens(mine, theirs))
                out.insert(out.end(), theirs.begin(), theirs.end());
        } else {
            const std::vector<Token> mine = render(base, local, group, true, start, end);
            const std::vector<Token> theirs = render(base, remote, group, false, start, end);
            if (!sameTokens(mine, theirs))
                return std::nullopt;
            out.insert(out.end(), mine.begin(), mine.end());
        }
        cursor = end;
    }
    appendBase(base, cursor, qsizetype(base.ids.size()), out);
    return out;
}

QString join(QStringView opening, const std::vector<Token> &tokens)
{
    qsizetype size = opening.size();
    for (const Token &t : tokens)
        size += t.view.size();
    QString text;
    text.reserve(size);
    text.append(opening);
    for (const Token &t : tokens)
        text.append(t.view);
    return text;
}

// Drops the tokens that the three texts open with alike, all within their first `opening`
// units, which they share; returns how many units of base that leaves out. The shortest edit
// matches such tokens first whatever follows them, so the merge of the rest is the merge of
// the whole, less them.
qsizetype dropOpening(QList<QStringView> &base, QList<QStringView> &local,
                      QList<QStringView> &remote, QStringView baseText, QStringView localText,
                      QStringView remoteText, qsizetype opening)
{
    qsizetype n = 0, units = 0;
    for (; n < base.size() && n < local.size() && n < remote.size(); ++n) {
        const qsizetype at = base[n].utf16() - baseText.utf16();
        const qsizetype end = at + base[n].size();
        if (end > opening || local[n].utf16() - localText.utf16() != at ||
            remote[n].utf16() - remoteText.utf16() != at || local[n].size() != base[n].size() ||
            remote[n].size() != base[n].size())
            break;
        units = end;
    }
    base.remove(0, n);
    local.remove(0, n);
    remote.remove(0, n);
    return units;
}

} // namespace

namespace TextMerge {

QList<QStringView> lines(QStringView text)
{
    // Line ends are controls, which always stand alone as characters except CR LF; so the
    // scan by code units cuts exactly at character boundaries.
    QList<QStringView> tokens;
    tokens.reserve(text.size() / 32 + 1);
    qsizetype start = 0;
    const char16_t *const units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
#if defined(__SSE2__)
        // Eight units at once while none is a line end (LF, VT, FF, CR, NEL, LS, PS).
        while (text.size() - i >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            const __m128i controls = _mm_cmpeq_epi16(
                _mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(0x0A)), _mm_set1_epi16(3)),
                _mm_setzero_si128());
            const __m128i others =
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(0x85)),
                             _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(0x2028)),
                                          _mm_cmpeq_epi16(v, _mm_set1_epi16(0x2029))));
            const int mask = _mm_movemask_epi8(_mm_or_si128(controls, others));
            if (mask) {
                i += std::countr_zero(unsigned(mask)) / 2;
                break;
            }
            i += 8;
        }
        if (i >= text.size())
            break;
#endif
        const char16_t c = units[i];
        if (c > 0x0D ? c != 0x85 && c != 0x2028 && c != 0x2029 : c < 0x0A)
            continue;
        if (c == 0x0D && i + 1 < text.size() && units[i + 1] == 0x0A)
            ++i;
        tokens.append(text.mid(start, i + 1 - start));
        start = i + 1;
    }
    if (start < text.size())
        tokens.append(text.mid(start));
    return tokens;
}

QList<QStringView> words(QStringView text)
{
    QList<QStringView> tokens;
    if (text.isEmpty())
        return tokens;
    qsizetype start = 0;
    bool runIsSpace = isWhiteSpace(firstScalar(text, 0));
    const auto character = [&](qsizetype at) {
        const bool space = isWhiteSpace(firstScalar(text, at));
        if (space != runIsSpace) {
            tokens.append(text.mid(start, at - start));
            start = at;
            runIsSpace = space;
        }
    };
    if (simpleGraphemes(text)) {
        // Code units are characters here: runs are cut where the white space mask flips.
        tokens.reserve(text.size() / 4 + 2);
        const char16_t *const units = text.utf16();
        qsizetype i = 1;
#if defined(__SSE2__)
        for (; text.size() - i >= 8; i += 8) {
            const unsigned spaces = whiteSpaceMask(units + i);
            unsigned flips = (spaces ^ ((spaces << 1) | unsigned(runIsSpace))) & 0xFF;
            for (; flips; flips &= flips - 1) {
                const qsizetype at = i + std::countr_zero(flips);
                tokens.append(text.mid(start, at - start));
                start = at;
            }
            runIsSpace = (spaces >> 7) & 1;
        }
#endif
        for (; i < text.size(); ++i)
            character(i);
    } else {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
        for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size();
             at = finder.toNextBoundary()) {
            character(at);
        }
    }
    tokens.append(text.mid(start));
    return tokens;
}

bool sameText(QStringView a, QStringView b) { return sameTexts(a, false, b, false); }

std::optional<QList<QStringView>> merge3(const QList<QStringView> &base,
                                         const QList<QStringView> &local,
                                         const QList<QStringView> &remote)
{
    Interner interner(base.size() + local.size() / 4 + remote.size() / 4);
    const Sequence b = interner.intern(base);
    const Sequence l = interner.intern(local, false, &b);
    const Sequence r = interner.intern(remote, false, &b);
    const auto merged = mergeSequences(b, l, r);
    if (!merged)
        return std::nullopt;
    QList<QStringView> out;
    out.reserve(qsizetype(merged->size()));
    for (const Token &t : *merged)
        out.append(t.view);
    return out;
}

std::optional<QString> merge(const QString &base, const QString &local, const QString &remote)
{
    const bool plainBase = allPlain(base), plainLocal = allPlain(local),
               plainRemote = allPlain(remote);
    if (sameTexts(local, plainLocal, remote, plainRemote) ||
        sameTexts(remote, plainRemote, base, plainBase))
        return local;
    if (sameTexts(local, plainLocal, base, plainBase))
        return remote;
    const auto shared = [&base](QStringView side) {
        return commonStart(QStringView(base).utf16(), side.utf16(),
                           std::min(base.size(), side.size()));
    };
    const qsizetype opening = std::min(shared(local), shared(remote));
    for (auto cut : {&lines, &words}) {
        QList<QStringView> baseTokens = cut(base), localTokens = cut(local),
                           remoteTokens = cut(remote);
        const qsizetype skipped =
            dropOpening(baseTokens, localTokens, remoteTokens, base, local, remote, opening);
        Interner interner(baseTokens.size() + baseTokens.size() / 4);
        const Sequence b = interner.intern(baseTokens, plainBase);
        const Sequence l = interner.intern(localTokens, plainLocal, &b);
        const Sequence r = interner.intern(remoteTokens, plainRemote, &b);
        if (const auto merged = mergeSequences(b, l, r))
            return join(QStringView(base).left(skipped), *merged);
    }
    return std::nullopt;
}

} // namespace TextMerge

} // namespace lumetra
