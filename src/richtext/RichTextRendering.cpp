#include "richtext/RichText.h"

#include "richtext/RichTextPatterns.h"

using namespace Qt::StringLiterals;

namespace lumetra::RichText {

namespace {

// Private-use characters: no substitution below produces or alters them, and the closing one
// keeps token 1 distinct from token 10.
QString mathToken(qsizetype index)
{
    return QChar(0xE000) + QString::number(index) + QChar(0xE001);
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
    out.replace(u'&', u"&amp;"_s);
    out.replace(u'<', u"&lt;"_s);
    out.replace(u'>', u"&gt;"_s);
    out.replace(u'"', u"&quot;"_s);
    return out;
}

// Steps run one after the other on the whole line, so code content is not shielded from the
// emphasis and link steps; only math is, through its placeholder tokens.
QString inlineHtml(const QString &line)
{
    const auto &p = Patterns::shared();
    QString text = line;
    QStringList maths;
    if (text.contains(u'$')) {
        QString protectedText;
        qsizetype last = 0;
        auto it = p.mathSpan.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            protectedText += QStringView(line).sliced(last, m.capturedStart() - last);
            protectedText += mathToken(maths.size());
            maths.append(m.captured());
            last = m.capturedEnd();
        }
        protectedText += QStringView(line).sliced(last);
        text = protectedText;
    }
    text = escape(text);
    if (text.contains(u'`'))
        text.replace(p.code, u"<code>\\1</code>"_s);
    if (text.contains(u'*')) {
        text.replace(p.bold, u"<strong>\\1</strong>"_s);
        text.replace(p.italic, u"\\1<em>\\2</em>"_s);
    }
    if (text.contains(u'['))
        text.replace(p.link, u"<a href=\"\\2\">\\1</a>"_s);
    for (qsizetype i = 0; i < maths.size(); ++i)
        text.replace(mathToken(i), escape(maths[i]));
    return text;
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
            pieces.append(u"<h"_s + level + u'>' + inlineHtml(block.text) + u"</h"_s + level
                          + u'>');
            break;
        }
        case Block::Kind::List: {
            const QString tag = block.ordered ? u"ol"_s : u"ul"_s;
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
            if (block.closed)
                pieces.append(u"<div class=\"math-block\">$$\n"_s + escape(block.text)
                              + u"\n$$</div>"_s);
            else
                pieces.append(u"<p>$$<br>"_s + escape(block.text).replace(u'\n', u"<br>"_s)
                              + u"</p>"_s);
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
    Styled out;
    const bool backtick = line.contains(u'`');
    const bool bracket = line.contains(u'[');
    const bool star = line.contains(u'*');
    if (!backtick && !bracket && !star) {
        out.append(StyledRun{line});
        return out;
    }
    const auto &p = Patterns::shared();
    enum Which { None, Code, Link, Bold, Italic };
    Which which = None;
    QRegularExpressionMatch best;
    const std::tuple<Which, bool, const QRegularExpression *> candidates[] = {
        {Code, backtick, &p.code},
        {Link, bracket, &p.link},
        {Bold, star, &p.bold},
        {Italic, star, &p.italicSpan}};
    for (const auto &[kind, present, re] : candidates) {
        if (!present)
            continue;
        auto m = re->match(line);
        if (m.hasMatch() && (which == None || m.capturedStart() < best.capturedStart())) {
            which = kind;
            best = std::move(m);
        }
    }
    if (which == None) {
        out.append(StyledRun{line});
        return out;
    }
    out.append(StyledRun{line.first(best.capturedStart())});
    if (which == Code) {
        out.append(StyledRun{best.captured(1), Intent::Code});
    } else {
        Styled inner = attributed(best.captured(1));
        if (which == Link) {
            const QUrl url(best.captured(2), QUrl::StrictMode);
            for (StyledRun &run : inner.runs)
                run.link = url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
        } else {
            const Intent added = which == Bold ? Intent::StronglyEmphasized : Intent::Emphasized;
            for (StyledRun &run : inner.runs)
                run.intents |= added;
        }
        out.append(inner);
    }
    out.append(attributed(line.sliced(best.capturedEnd())));
    return out;
}

} // namespace lumetra::RichText
