/*
 * Turns RTF bytes into plain text in one forward pass, then filters the result for unpaired
 * surrogates. Output is added only through put, which first uses up the fallback characters owed
 * after a Unicode escape and then obeys the skip flag of the current group. An opening brace saves
 * the group state and a closing one restores it, so a skipped destination ends with its own group.
 * Reading ends once the outermost group has closed, and input that breaks off before that throws
 * instead of giving partial text.
 */
#include "assistant/engine/AssistantRTF.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"

#include <QSet>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra::AssistantRTF {

namespace {

[[noreturn]] void unreadable()
{
    throw ScenarioError::invalid(L10n::tr(u"Document RTF illisible."_s));
}

// Windows-1252 in 0x80–0x9F; the rest of the code page is Latin-1.
constexpr char16_t cp1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes outside 0x80–0x9F keep their value as the code point. Byte 0x92 reads entry 18 of the
// table and becomes U+2019.
QChar fromCodePage(int byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(cp1252[byte - 0x80]);
    return QChar(char16_t(byte));
}

// Destinations whose content is never document text.
const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> words = {
        "fonttbl",    "colortbl",     "stylesheet", "info",     "pict",      "object",
        "header",     "footer",       "headerl",    "headerr",  "headerf",   "footerl",
        "footerr",    "footerf",      "footnote",   "fldinst",  "listtable", "listoverridetable",
        "revtbl",     "rsidtbl",      "generator",  "xmlnstbl", "themedata", "colorschememapping",
        "datastore",  "latentstyles", "pgdsctbl",   "filetbl",  "bkmkstart", "bkmkend",
        "nonshppict", "datafield"};
    return words;
}

// State scoped to a pair of braces. A nested group starts with a copy of its parent's values, so
// everything inside a skipped group is skipped too.
struct Group
{
    bool skip = false;
    int unicodeSkip = 1;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString text(QByteArrayView bytes, std::stop_token stop)
{
    if (!bytes.startsWith("{\\rtf"))
        unreadable();
    QString out;
    std::vector<Group> groups;
    groups.reserve(16);
    Group current;
    // Characters still to drop after a \uN, as its \ucN says.
    int pendingSkip = 0;
    bool closed = false;
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    quint32 steps = 0;
    auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            // The owed character is counted before the skip flag is looked at, and an escape such
            // as \'92 counts as one character, not four.
            --pendingSkip;
            return;
        }
        if (!current.skip)
            out.append(c);
    };
    while (i < size) {
        // The stop token is read once every 65536 passes, which keeps the check cheap on long
        // documents.
        if ((++steps & 0xFFFF) == 0 && stop.stop_requested())
            throw CancellationError();
        const char c = bytes[i];
        if (c == '{') {
            if (closed)
                break;
            // With 256 groups already open, the next brace is refused before anything is pushed.
            if (int(groups.size()) >= maximumDepth)
                unreadable();
            groups.push_back(current);
            // A brace ends the run of fallback characters, so a count left over in one group
            // cannot swallow text in another.
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == '}') {
            if (groups.empty())
                unreadable();
            current = groups.back();
            groups.pop_back();
            pendingSkip = 0;
            ++i;
            if (groups.empty())
                closed = true;
            continue;
        }
        if (closed)
            break;
        // Raw line breaks only wrap the source. A newline in the text comes from words such as
        // \par, or from a backslash placed just before the break.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            put(fromCodePage(uchar(c)));
            ++i;
            continue;
        }
        ++i;
        if (i >= size)
            unreadable();
        const char d = bytes[i];
        if (d == '\\' || d == '{' || d == '}') {
            put(QChar(char16_t(d)));
            ++i;
            continue;
        }
        if (d == '\'') {
            // i is on the quote, so both hex digits must exist at i + 1 and i + 2 before they are
            // read.
            if (i + 2 >= size)
                unreadable();
            const int high = hexValue(bytes[i + 1]);
            const int low = hexValue(bytes[i + 2]);
            if (high < 0 || low < 0)
                unreadable();
            put(fromCodePage(high * 16 + low));
            i += 3;
            continue;
        }
        if (d == '*') {
            // An ignorable destination: unknown to us, so never text.
            current.skip = true;
            ++i;
            continue;
        }
        if (d == '~') {
            put(QChar(0x00A0));
            ++i;
            continue;
        }
        if (d == '_') {
            put(QChar(0x2011));
            ++i;
            continue;
        }
        if (d == '\r' || d == '\n') {
            put(u'\n');
            ++i;
            continue;
        }
        if (!((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z'))) {
            // Other control symbols (\-, \:, \|) carry no text.
            ++i;
            continue;
        }
        const qsizetype wordStart = i;
        while (i < size && i - wordStart < 32 &&
               ((bytes[i] >= 'a' && bytes[i] <= 'z') || (bytes[i] >= 'A' && bytes[i] <= 'Z')))
            ++i;
        const QByteArray word = bytes.sliced(wordStart, i - wordStart).toByteArray();
        bool hasParameter = false;
        qint64 parameter = 0;
        bool negative = false;
        if (i < size && bytes[i] == '-') {
            negative = true;
            ++i;
        }
        const qsizetype digitsStart = i;
        // At most ten digits are taken, so the value stays below 10^10 and cannot overflow qint64.
        while (i < size && i - digitsStart < 10 && bytes[i] >= '0' && bytes[i] <= '9') {
            parameter = parameter * 10 + (bytes[i] - '0');
            ++i;
        }
        hasParameter = i > digitsStart;
        if (negative)
            parameter = -parameter;
        // One space belongs to the control word as its delimiter. After \tab and two spaces, the
        // text gets a tab and one space.
        if (i < size && bytes[i] == ' ')
            ++i;

        if (skippedDestinations().contains(word)) {
            // The flag holds for the rest of this group and for groups opened inside it, until the
            // closing brace restores the parent's state.
            current.skip = true;
        } else if (word == "par" || word == "line" || word == "row" || word == "sect" ||
                   word == "page") {
            put(u'\n');
        } else if (word == "tab" || word == "cell") {
            put(u'\t');
        } else if (word == "uc") {
            current.unicodeSkip = int(std::clamp<qint64>(parameter, 0, 8));
        } else if (word == "u" && hasParameter) {
            // Values above 32767 are written as negative numbers: -10179 + 65536 = 55357, or
            // 0xD83D, the first half of a surrogate pair.
            const char16_t unit = char16_t(parameter < 0 ? parameter + 65536 : parameter);
            put(QChar(unit));
            pendingSkip = current.unicodeSkip;
        } else if (word == "emdash") {
            put(QChar(0x2014));
        } else if (word == "endash") {
            put(QChar(0x2013));
        } else if (word == "bullet") {
            put(QChar(0x2022));
        } else if (word == "lquote") {
            put(QChar(0x2018));
        } else if (word == "rquote") {
            put(QChar(0x2019));
        } else if (word == "ldblquote") {
            put(QChar(0x201C));
        } else if (word == "rdblquote") {
            put(QChar(0x201D));
        } else if (word == "bin" && hasParameter) {
            // Binary data: skipped whole, never read as text.
            if (parameter < 0 || parameter > size - i)
                unreadable();
            // i is already past the delimiter space, so the count starts at the first data byte.
            // Jumping over the data keeps any braces in it from opening or closing groups.
            i += parameter;
        }
    }
    if (!closed)
        unreadable();
    // Surrogate halves from \u pairs that do not pair up would not survive as text.
    QString cleaned;
    cleaned.reserve(out.size());
    for (qsizetype k = 0; k < out.size(); ++k) {
        const QChar ch = out[k];
        // The two halves arrive through separate escapes, so pairing can only be checked on the
        // whole text: 0xD83D followed by 0xDE00 is kept, either one alone is left out.
        if (ch.isHighSurrogate() && k + 1 < out.size() && out[k + 1].isLowSurrogate()) {
            cleaned.append(ch);
            cleaned.append(out[++k]);
        } else if (!ch.isSurrogate()) {
            cleaned.append(ch);
        }
    }
    return cleaned;
}

} // namespace lumetra::AssistantRTF
