/*
 * Turns toolbar commands, the formula popover and the Return key into replacements on the attached
 * surface. An operation reads the text and selection, works out a range and its new text, and
 * hands both to replace() with the selection to leave behind, so one command makes one
 * replacement. Formulas take two steps: perform() records the selection as the math request, and
 * insertFormula() later replaces that range and clears the request. Positions are UTF-16 units, as
 * in QString.
 */
#include "richtext/MarkdownEditorController.h"

#include "model/L10n.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Newlines are kept, unlike with QString::trimmed(), so prefixLines() does not take several empty
// lines for a single blank one.
QString trimmedSpacesAndTabs(const QString &s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && (s[from] == u' ' || s[from] == u'\t'))
        ++from;
    while (to > from && (s[to - 1] == u' ' || s[to - 1] == u'\t'))
        --to;
    return s.mid(from, to - from);
}

qsizetype lineStart(const QString &text, qsizetype at)
{
    if (at <= 0)
        return 0;
    // Starting at `at` - 1 skips a newline at `at` itself, which still belongs to the line it
    // ends. In "ab\ncd" position 2 gives 0 and position 3 gives 3. Position 0 is handled above
    // because a start of -1 would mean the last character.
    const qsizetype newline = text.lastIndexOf(u'\n', at - 1);
    return newline < 0 ? 0 : newline + 1;
}

// Just past the line terminator of the line holding `at`, or the text's end.
qsizetype lineEnd(const QString &text, qsizetype at)
{
    const qsizetype newline = text.indexOf(u'\n', at);
    return newline < 0 ? text.size() : newline + 1;
}

// The whole lines touched by `range`, terminator of the last one included.
TextRange lineRange(const QString &text, TextRange range)
{
    const qsizetype start = lineStart(text, range.location);
    // The last selected character decides the last line, so a selection ending just after a
    // newline leaves the next line out. In "ab\ncd" the range 0 to 3 covers the first line alone.
    const qsizetype last = range.length > 0 ? range.end() - 1 : range.location;
    return {start, lineEnd(text, last) - start};
}

// Needed for the math request, which is recorded earlier than it is used: the text may have become
// shorter since.
bool fits(const QString &text, TextRange range)
{
    return range.location >= 0 && range.length >= 0 && range.end() <= text.size();
}

// Gives the marker of the following item: "-" stays "-", "9." becomes "10." and "3)" becomes "4)".
// The marker must not be empty, which holds for what listLinePattern() captures.
QString nextMarker(const QString &marker)
{
    if (marker.size() == 1 && QStringView(u"-*+").contains(marker[0]))
        return marker;
    const QChar closer = marker.back();
    bool ok = false;
    const qint64 number = marker.chopped(1).toLongLong(&ok);
    // A number beyond 64 bits, or without successor, is repeated as it stands.
    if (!ok || number == std::numeric_limits<qint64>::max())
        return marker;
    return QString::number(number + 1) + closer;
}

} // namespace

const QRegularExpression &MarkdownEditorController::listLinePattern()
{
    // Captures the indent, the marker and the item's text. The whitespace required after the
    // marker keeps a line starting with "**bold**" from counting as a list item.
    static const QRegularExpression pattern(u"^(\\s*)([-*+]|\\d+[.)])\\s+(.*)$"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

void MarkdownEditorController::setMathRequest(std::optional<TextRange> request)
{
    if (request == m_mathRequest)
        return;
    m_mathRequest = request;
    emit mathRequestChanged();
}

void MarkdownEditorController::focus()
{
    if (m_textView)
        m_textView->focus();
}

void MarkdownEditorController::perform(MarkdownAction action)
{
    if (!m_textView)
        return;
    focus();
    switch (action) {
    case MarkdownAction::bold:
        wrap(u"**"_s, u"**"_s, L10n::tr(u"texte en gras"_s));
        break;
    case MarkdownAction::italic:
        wrap(u"*"_s, u"*"_s, L10n::tr(u"texte en italique"_s));
        break;
    case MarkdownAction::heading:
        prefixLines([](const QString &line, int) -> QString { return u"## "_s + line; });
        break;
    case MarkdownAction::list:
        prefixLines([](const QString &line, int) -> QString { return u"- "_s + line; });
        break;
    case MarkdownAction::orderedList:
        prefixLines([](const QString &line, int index) -> QString {
            return QString::number(index + 1) + u". "_s + line;
        });
        break;
    case MarkdownAction::quote:
        prefixLines([](const QString &line, int) -> QString { return u"> "_s + line; });
        break;
    case MarkdownAction::link:
        insertLink();
        break;
    case MarkdownAction::math:
        setMathRequest(m_textView ? std::optional(m_textView->selection()) : std::nullopt);
        break;
    }
}

void MarkdownEditorController::wrap(const QString &prefix, const QString &suffix,
                                    const QString &placeholder)
{
    const TextRange selected = m_textView->selection();
    const QString inner = selected.length == 0
                              ? placeholder
                              : m_textView->text().mid(selected.location, selected.length);
    // Leaves the inner text selected, so typing replaces a placeholder at once. "abc" selected at
    // 4 and made bold leaves the selection at 6 with length 3.
    m_textView->replace(selected, prefix + inner + suffix,
                        {selected.location + prefix.size(), inner.size()});
}

void MarkdownEditorController::prefixLines(
    const std::function<QString(const QString &, int)> &transform)
{
    const QString text = m_textView->text();
    const TextRange lines = lineRange(text, m_textView->selection());
    QString block = text.mid(lines.location, lines.length);
    // The final newline stays outside the replaced range; otherwise the split below would yield an
    // extra empty line and give it a prefix.
    if (block.endsWith(u'\n'))
        block.chop(1);
    const TextRange range{lines.location, block.size()};
    if (trimmedSpacesAndTabs(block).isEmpty()) {
        // Calling the transform on an empty line yields the bare prefix, which then picks the
        // placeholder. The literals compared here must match those in perform(), or the list
        // placeholder is used.
        const QString prefix = transform(QString(), 0);
        const QString placeholder = prefix == u"## "_s  ? L10n::tr(u"Titre"_s)
                                    : prefix == u"> "_s ? L10n::tr(u"citation"_s)
                                                        : L10n::tr(u"élément de liste"_s);
        m_textView->replace(range, prefix + placeholder,
                            {range.location + prefix.size(), placeholder.size()});
        return;
    }
    // Empty lines inside the block are prefixed and counted too: "a\n\nb" as a numbered list
    // becomes "1. a", "2. " and "3. b".
    const QStringList split = block.split(u'\n');
    QStringList mapped;
    mapped.reserve(split.size());
    for (int i = 0; i < split.size(); ++i)
        mapped.append(transform(split[i], i));
    const QString result = mapped.join(u'\n');
    m_textView->replace(range, result, {range.location, result.size()});
}

void MarkdownEditorController::insertLink()
{
    const TextRange selected = m_textView->selection();
    const QString label = selected.length == 0
                              ? L10n::tr(u"texte du lien"_s)
                              : m_textView->text().mid(selected.location, selected.length);
    m_textView->replace(selected, u"["_s + label + u"](https://)"_s,
                        {selected.location + label.size() + 3, 8});
}

MarkdownEditorController::Formula MarkdownEditorController::selectedFormula() const
{
    if (!m_textView || !m_mathRequest)
        return {};
    const QString text = m_textView->text();
    if (!fits(text, *m_mathRequest))
        return {};
    QString s = text.mid(m_mathRequest->location, m_mathRequest->length).trimmed();
    // Four characters are the least that hold two separate $$ marks. A lone "$$" is therefore read
    // as an empty inline formula, while "$$ x $$" gives "x" as a block.
    const bool block = s.size() >= 4 && s.startsWith(u"$$"_s) && s.endsWith(u"$$"_s);
    const QString delimiter = block ? u"$$"_s : u"$"_s;
    if (s.size() >= 2 * delimiter.size() && s.startsWith(delimiter) && s.endsWith(delimiter))
        s = s.mid(delimiter.size(), s.size() - 2 * delimiter.size());
    return {s.trimmed(), block};
}

void MarkdownEditorController::insertFormula(const QString &code, bool block)
{
    // A copy, because the request is cleared below before its range is used.
    const std::optional<TextRange> request = m_mathRequest;
    if (!m_textView || !request || !fits(m_textView->text(), *request)) {
        setMathRequest(std::nullopt);
        return;
    }
    const QString text = m_textView->text();
    const QStringView before = QStringView(text).left(request->location);
    const QStringView after = QStringView(text).mid(request->end());
    QString insertion;
    qsizetype trail = 0;
    if (block) {
        // A block formula is set apart by a blank line, added just where the neighbouring text
        // does not already touch a newline. Inserting x between "ab" and "cd" gives
        // "ab\n\n$$\nx\n$$\n\ncd".
        const QString lead = !before.isEmpty() && !before.endsWith(u'\n') ? u"\n\n"_s : QString();
        const QString trailText =
            !after.isEmpty() && !after.startsWith(u'\n') ? u"\n\n"_s : QString();
        insertion = lead + u"$$\n"_s + code + u"\n$$"_s + trailText;
        trail = trailText.size();
    } else {
        insertion = u"$"_s + code + u"$"_s;
    }
    setMathRequest(std::nullopt);
    focus();
    // Clearing the request emits a signal and focus() calls into the surface; either may have led
    // to the surface being detached.
    if (!m_textView)
        return;
    // Subtracting the trailing break puts the caret right after the closing mark.
    m_textView->replace(*request, insertion, {request->location + insertion.size() - trail, 0});
}

bool MarkdownEditorController::continueList()
{
    if (!m_textView)
        return false;
    const TextRange selected = m_textView->selection();
    if (selected.length != 0)
        return false;
    const QString text = m_textView->text();
    const qsizetype caret = selected.location;
    const qsizetype start = lineStart(text, caret);
    // Just the text before the caret is matched, so Return pressed inside the indent or marker is
    // left to the surface.
    const QString head = text.mid(start, caret - start);
    const QRegularExpressionMatch match = listLinePattern().match(head);
    if (!match.hasMatch())
        return false;
    const QString indent = match.captured(1);
    const QString marker = match.captured(2);

    QString line = text.mid(start, lineEnd(text, caret) - start);
    if (line.endsWith(u'\n'))
        line.chop(1);
    static const QRegularExpression leadingMarker(u"^\\s*([-*+]|\\d+[.)])\\s*"_s,
                                                  QRegularExpression::UseUnicodePropertiesOption);
    // Emptiness is judged on the whole line, not on the part before the caret: with the caret
    // right after "- " in "- abc", the item still counts as filled and is split.
    const QString rest = trimmedSpacesAndTabs(QString(line).remove(leadingMarker));
    if (!rest.isEmpty()) {
        // Text after the caret moves into the new item. At the end of "  9. abc" this inserts a
        // newline and "  10. ".
        const QString insertion = u"\n"_s + indent + nextMarker(marker) + u" "_s;
        m_textView->replace({caret, 0}, insertion, {caret + insertion.size(), 0});
        return true;
    }
    // Return on an empty item ends the list: the marker goes, the indent stays, and no new line is
    // added.
    m_textView->replace({start, line.size()}, indent, {start + indent.size(), 0});
    return true;
}

} // namespace lumetra
