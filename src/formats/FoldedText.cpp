#include "formats/FoldedText.h"

#include <algorithm>

namespace lumetra::FoldedText {

namespace {

void appendCollapsed(QString &out, QStringView text, bool lower)
{
    bool pendingSpace = false;
    for (QChar c : text) {
        if (c == u'\u2019')
            c = u'\'';
        if (c.isSpace()) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace) {
            out.append(u' ');
            pendingSpace = false;
        }
        if (lower && c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
        out.append(c);
    }
}

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString token(const QString &text)
{
    // Identifiers and already-folded labels (most table cells) are shared, not rebuilt.
    bool folded = !text.isEmpty();
    for (qsizetype i = 0; i < text.size() && folded; ++i) {
        const char16_t c = text[i].unicode();
        folded =
            c < 0x80 && !(c >= u'A' && c <= u'Z') &&
            (c == u' ' ? i > 0 && i + 1 < text.size() && text[i + 1] != u' ' : !QChar(c).isSpace());
    }
    return folded ? text : token(QStringView(text));
}

QString token(QStringView text)
{
    QString out;
    out.reserve(text.size());
    if (isAscii(text)) {
        appendCollapsed(out, text, true);
        return out;
    }
    // Qt decomposes in place, moving the rest of the text at each decomposed character: short
    // pieces keep a long cell linear. A piece may end before any character whose decomposition
    // starts with a starter, since canonical reordering never crosses one.
    const auto startsFresh = [](QChar c) {
        return c.unicode() < 0x300 || (!c.isSurrogate() && c.combiningClass() == 0 &&
                                       c.decompositionTag() == QChar::NoDecomposition);
    };
    QString bare;
    bare.reserve(text.size());
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(start + 64, text.size());
        while (end < text.size() && !startsFresh(text[end]))
            ++end;
        const QString decomposed =
            text.mid(start, end - start).toString().normalized(QString::NormalizationForm_D);
        for (QChar c : decomposed) {
            if (c.category() != QChar::Mark_NonSpacing)
                bare.append(c);
        }
        start = end;
    }
    appendCollapsed(out, bare.toCaseFolded(), false);
    return out;
}

} // namespace lumetra::FoldedText
