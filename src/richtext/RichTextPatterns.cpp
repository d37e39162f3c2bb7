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
        compiled(uR"(\[([^\]\n]+)\]\(((?:https?://|mailto:)[^\s)<]+)\))"_s, true),
        compiled(uR"(\*\*([^*\n]+)\*\*)"_s),
        compiled(uR"((^|[^*])\*([^*\n]+)\*)"_s),
        compiled(uR"((?<!\*)\*([^*\n]+)\*)"_s),
        compiled(uR"(^(#{1,6})\s+(.+)$)"_s),
        compiled(uR"(^[-*+]\s+(.+)$)"_s),
        compiled(uR"(^\d+[.)]\s+(.+)$)"_s),
        compiled(uR"(^>\s?(.*)$)"_s),
    };
    return patterns;
}

} // namespace lumetra::RichText
