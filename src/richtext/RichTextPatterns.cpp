#include "richtext/RichTextPatterns.h"

using namespace Qt::StringLiterals;

namespace lumetra::RichText {

namespace {

QRegularExpression compiled(const QString &pattern, bool caseInsensitive = false)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(u"(*ANY)"_s + pattern, options);
    re.optimize();
    return re;
}

} // namespace

const Patterns &Patterns::shared()
{
    static const Patterns patterns{
        compiled(uR"(\$[^$\n]+\$)"_s),
        compiled(uR"(\$\$[^$]+?\$\$|\$[^$\n]+?\$)"_s),
        compiled(uR"(`([^`\n]+)`)"_s),
        compiled(uR"(\[([^\]\n]+)\]\(((?:https?://|mailto:)[^\t\n\f\r\p{Z})<]+)\))"_s, true),
        compiled(uR"(\*\*([^*\n]+)\*\*)"_s),
        compiled(uR"((^|[^*])\*([^*\n]+)\*)"_s),
        compiled(uR"((?<!\*)\*([^*\n]+)\*)"_s),
        compiled(uR"(^(#{1,6})[\t\n\f\r\p{Z}]+(.+)$)"_s),
        compiled(uR"(^[-*+][\t\n\f\r\p{Z}]+(.+)$)"_s),
        compiled(uR"(^\d+[.)][\t\n\f\r\p{Z}]+(.+)$)"_s),
        compiled(uR"(^>[\t\n\f\r\p{Z}]?(.*)$)"_s),
    };
    return patterns;
}

bool hasLoneSurrogate(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        else
            return true;
    }
    return false;
}

QString matchable(QStringView text)
{
    QString out = text.toString();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = out[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && out[i + 1].isLowSurrogate())
            ++i;
        else
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

InlineScanner::InlineScanner(QStringView line)
    : m_line(line)
{
    if (hasLoneSurrogate(line)) {
        m_probeCopy = matchable(line);
        m_probe = m_probeCopy;
    } else {
        m_probe = line;
    }
    const bool backtick = line.contains(u'`');
    const bool star = line.contains(u'*');
    m_present[0] = backtick;
    m_present[1] = line.contains(u'[');
    m_present[2] = star;
    m_present[3] = star;
}

void InlineScanner::search(int which, bool anchored)
{
    const auto &p = Patterns::shared();
    const QRegularExpression *patterns[] = {&p.code, &p.link, &p.bold, &p.italicSpan};
    const QStringView rest = m_probe.sliced(m_position);
    // The probe holds no lone surrogate, and checking it again on every search would cost the
    // length of the rest each time.
    QRegularExpression::MatchOptions options =
        QRegularExpression::DontCheckSubjectStringMatchOption;
    if (anchored)
        options |= QRegularExpression::AnchorAtOffsetMatchOption;
    const auto m = patterns[which]->match(rest, 0, QRegularExpression::NormalMatch, options);
    Found &f = m_found[which];
    if (anchored && !m.hasMatch())
        return;
    f.searched = true;
    f.base = m_position;
    f.found = m.hasMatch();
    if (!f.found)
        return;
    auto part = [&](int group) {
        return m.capturedStart(group) < 0
                   ? QStringView()
                   : m_line.sliced(m_position + m.capturedStart(group), m.capturedLength(group));
    };
    f.construct.kind = InlineConstruct::Kind(which);
    f.construct.start = m_position + m.capturedStart();
    f.construct.end = m_position + m.capturedEnd();
    f.construct.inner = part(1);
    f.construct.target = which == 1 ? part(2) : QStringView();
}

std::optional<InlineConstruct> InlineScanner::next()
{
    if (m_position >= m_line.size())
        return std::nullopt;
    int best = -1;
    for (int which = 0; which < 4; ++which) {
        if (!m_present[which])
            continue;
        Found &f = m_found[which];
        if (!f.searched || (f.found && f.construct.start < m_position)) {
            search(which, false);
        } else if (which == 3 && f.base < m_position && m_probe[m_position - 1] == u'*' &&
                   m_probe[m_position] == u'*') {
            // Seen from here, the star before no longer counts against an italic at this place.
            search(which, true);
        }
        if (f.found && (best < 0 || f.construct.start < m_found[best].construct.start))
            best = which;
    }
    if (best < 0) {
        m_position = m_line.size();
        return std::nullopt;
    }
    const InlineConstruct found = m_found[best].construct;
    m_position = found.end;
    return found;
}

} // namespace lumetra::RichText
