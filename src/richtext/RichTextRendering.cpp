/*
 * Renders lightly marked-up text in two forms: html() builds an HTML fragment from the output of
 * blocks(), and attributed() builds styled runs for a single line. html() passes paragraphs,
 * headings, list items and quotes through inlineHtml(), which hides formulas behind tokens,
 * escapes, rewrites the markup by pattern and then puts the formulas back. attributed() cuts the
 * formulas out instead and gives the stretches between them to attributedView(), which walks the
 * constructs with a scanner. Both paths take the formula pattern from Patterns::shared(), so they
 * agree on what a formula is.
 */
#include "richtext/RichText.h"
#include "richtext/RichTextPatterns.h"

using namespace Qt::StringLiterals;

namespace lumetra::RichText {

namespace {

// Private-use characters: no substitution below produces or alters them, and the closing one
// keeps token 1 distinct from token 10.
constexpr char16_t mathOpen = 0xE000, mathClose = 0xE001;
constexpr char16_t loneOpen = 0xE002, loneClose = 0xE003;

QString token(char16_t open, qsizetype index, char16_t close)
{
    return QChar(open) + QString::number(index) + QChar(close);
}

// Every token of the kind replaced by its piece, in one pass.
QString restored(const QString &text, char16_t open, char16_t close, const QStringList &pieces)
{
    if (pieces.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype at = text.indexOf(QChar(open), i);
        if (at < 0)
            break;
        out += QStringView(text).sliced(i, at - i);
        qsizetype end = at + 1;
        qsizetype index = 0;
        bool digits = false;
        // Stops once the index reaches pieces.size(), so a long run of digits cannot overflow it.
        // With two pieces, "12" gives 1, then 12, and the loop ends.
        while (end < n && text[end] >= u'0' && text[end] <= u'9' && index < pieces.size()) {
            index = index * 10 + (text[end].unicode() - u'0');
            digits = true;
            ++end;
        }
        if (digits && end < n && text[end] == QChar(close) && index < pieces.size()) {
            // The piece goes straight to the output and is not searched again; tokens inside it
            // are left for a later call.
            out += pieces[index];
            i = end + 1;
        } else {
            // Not a token of this list: the opening character stays as text and the search resumes
            // right after it.
            out += text[at];
            i = at + 1;
        }
    }
    out += QStringView(text).sliced(i);
    return out;
}

// Link, bold and italic content is parsed by a recursive call and the outer style is then added to
// each resulting run, while code content is taken literally. In "**a `b`**" the "b" ends up with
// both Code and StronglyEmphasized.
Styled attributedView(QStringView line)
{
    Styled out;
    if (!line.contains(u'`') && !line.contains(u'[') && !line.contains(u'*')) {
        out.append(StyledRun{line.toString()});
        return out;
    }
    InlineScanner scanner(line);
    qsizetype last = 0;
    while (const auto construct = scanner.next()) {
        out.append(StyledRun{line.sliced(last, construct->start - last).toString()});
        last = construct->end;
        using Kind = InlineConstruct::Kind;
        if (construct->kind == Kind::Code) {
            out.append(StyledRun{construct->inner.toString(), Intent::Code});
            continue;
        }
        Styled inner = attributedView(construct->inner);
        if (construct->kind == Kind::Link) {
            // A target that strict parsing refuses leaves its text in place without a link.
            const QUrl url(construct->target.toString(), QUrl::StrictMode);
            for (StyledRun &run : inner.runs)
                run.link = url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
        } else {
            const Intent added =
                construct->kind == Kind::Bold ? Intent::StronglyEmphasized : Intent::Emphasized;
            for (StyledRun &run : inner.runs)
                run.intents |= added;
        }
        out.append(inner);
    }
    out.append(StyledRun{line.sliced(last).toString()});
    return out;
}

} // namespace

QString escape(const QString &text)
{
    const bool special = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'"' || c == u'&' || c == u'<' || c == u'>';
    });
    if (!special)
        return text;
    QString out = text;
    // The ampersand must go first; any later it would hit the entities just made and turn "&lt;"
    // into "&amp;lt;".
    out.replace(u'&', u"&amp;"_s);
    out.replace(u'<', u"&lt;"_s);
    out.replace(u'>', u"&gt;"_s);
    out.replace(u'"', u"&quot;"_s);
    return out;
}

// Steps run one after the other on the whole line, so code content is not shielded from the
// emphasis and link steps; only math is, through its placeholder tokens. Lone surrogates wait
// behind tokens of their own, since the pattern engine refuses them.
QString inlineHtml(const QString &line)
{
    const auto &p = Patterns::shared();
    QString source = line;
    QStringList lone;
    if (hasLoneSurrogate(line)) {
        source.clear();
        const qsizetype n = line.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = line[i];
            if (c.isHighSurrogate() && i + 1 < n && line[i + 1].isLowSurrogate()) {
                source += c;
                source += line[++i];
            } else if (c.isSurrogate()) {
                source += token(loneOpen, lone.size(), loneClose);
                lone.append(QString(c));
            } else {
                source += c;
            }
        }
    }
    QString text = source;
    QStringList maths;
    if (text.contains(u'$')) {
        QString protectedText;
        qsizetype last = 0;
        auto it = p.mathSpan.globalMatch(source);
        while (it.hasNext()) {
            const auto m = it.next();
            protectedText += QStringView(source).sliced(last, m.capturedStart() - last);
            protectedText += token(mathOpen, maths.size(), mathClose);
            // Escaped here because only the token, not the formula, passes through the escape()
            // call below.
            maths.append(escape(m.captured()));
            last = m.capturedEnd();
        }
        protectedText += QStringView(source).sliced(last);
        text = protectedText;
    }
    // Must come before the replacements, or the tags they insert would be escaped too.
    text = escape(text);
    if (text.contains(u'`'))
        text.replace(p.code, u"<code>\\1</code>"_s);
    if (text.contains(u'*')) {
        // Bold goes before italic, so that double stars are used up before single ones are looked
        // for.
        text.replace(p.bold, u"<strong>\\1</strong>"_s);
        text.replace(p.italic, u"\\1<em>\\2</em>"_s);
    }
    if (text.contains(u'['))
        text.replace(p.link, u"<a href=\"\\2\">\\1</a>"_s);
    // Formulas first: they were cut from source and may hold surrogate tokens, which the outer
    // call then resolves.
    return restored(restored(text, mathOpen, mathClose, maths), loneOpen, loneClose, lone);
}

QString html(const QString &text)
{
    QStringList pieces;
    for (const Block &block : blocks(text)) {
        switch (block.kind) {
        case Block::Kind::Paragraph: {
            QStringList lines;
            for (const QString &line : block.lines)
                lines.append(inlineHtml(line));
            pieces.append(u"<p>"_s + lines.join(u"<br>"_s) + u"</p>"_s);
            break;
        }
        case Block::Kind::Heading: {
            const QString level = QString::number(block.level);
            pieces.append(u"<h"_s + level + u'>' + inlineHtml(block.text) + u"</h"_s + level +
                          u'>');
            break;
        }
        case Block::Kind::List: {
            const QString tag = block.ordered ? u"ol"_s : u"ul"_s;
            // Opening tag, items and closing tag are separate pieces, so the final join() puts
            // each on its own line.
            pieces.append(u'<' + tag + u'>');
            for (const QString &item : block.items)
                pieces.append(u"<li>"_s + inlineHtml(item) + u"</li>"_s);
            pieces.append(u"</"_s + tag + u'>');
            break;
        }
        case Block::Kind::Quote:
            pieces.append(u"<blockquote>"_s + inlineHtml(block.text) + u"</blockquote>"_s);
            break;
        case Block::Kind::Math:
            // An unclosed formula block is shown as an ordinary paragraph that begins with its
            // "$$". The break tags go in after escape(), which would otherwise turn them into
            // visible text.
            if (block.closed)
                pieces.append(u"<div class=\"math-block\">$$\n"_s + escape(block.text) +
                              u"\n$$</div>"_s);
            else
                pieces.append(u"<p>$$<br>"_s + escape(block.text).replace(u'\n', u"<br>"_s) +
                              u"</p>"_s);
            break;
        }
    }
    return pieces.join(u'\n');
}

QString Styled::string() const
{
    QString out;
    for (const StyledRun &run : runs)
        out += run.text;
    return out;
}

void Styled::append(const StyledRun &run)
{
    if (run.text.isEmpty())
        return;
    // Text that matches the last run in intents and link extends it, so appending never creates
    // two equal neighbours.
    if (!runs.isEmpty() && runs.last().intents == run.intents && runs.last().link == run.link)
        runs.last().text += run.text;
    else
        runs.append(run);
}

void Styled::append(const Styled &other)
{
    for (const StyledRun &run : other.runs)
        append(run);
}

Styled attributed(const QString &line)
{
    if (!line.contains(u'$'))
        return attributedView(line);
    // As in spans(): a formula's own "*" or "`" is not markup, so formulas are cut out first.
    const QString probe = hasLoneSurrogate(line) ? matchable(line) : line;
    // Offsets found in probe are used to cut line, so matchable() must keep every character at its
    // index; the runs then hold the original characters.
    const QStringView view(line);
    Styled out;
    qsizetype last = 0;
    auto it = Patterns::shared().mathSpan.globalMatch(probe);
    while (it.hasNext()) {
        const auto m = it.next();
        out.append(attributedView(view.sliced(last, m.capturedStart() - last)));
        // The whole match becomes an unstyled run. Markup is sought only in the stretches between
        // formulas, each on its own.
        out.append(StyledRun{view.sliced(m.capturedStart(), m.capturedLength()).toString()});
        last = m.capturedEnd();
    }
    out.append(attributedView(view.sliced(last)));
    return out;
}

} // namespace lumetra::RichText
