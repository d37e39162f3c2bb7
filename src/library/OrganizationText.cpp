/*
 * Brings user-typed names, tags and searches into comparable forms. White space is collapsed
 * first, then folding removes accents and case. The folded form serves for comparison, while
 * folderName and normalizedTags return the collapsed text with its accents and capitals intact.
 */
#include "library/OrganizationText.h"

#include "model/L10n.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace lumetra::OrganizationText {

const QLocale &frLocale()
{
    static const QLocale locale(QLocale::French, QLocale::France);
    return locale;
}

QString collapsed(const QString &text) { return text.simplified(); }

QString folded(const QString &text)
{
    // Decomposition splits "É" into "E" and a combining accent, which the loop then drops as a
    // non-spacing mark. Without it the accented letter would be one character and survive.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            stripped.append(c);
    }
    return frLocale().toLower(stripped);
}

QString tagKey(const QString &tag) { return folded(collapsed(tag)); }

QString folderName(const QString &name, bool allowDefault)
{
    const QString words = collapsed(name);
    // Counted in UCS-4 because a character such as an emoji takes two QChars; cutting by QChar
    // could leave half of a pair.
    const QList<uint> scalars = words.toUcs4();
    const QString cut =
        scalars.size() > kMaxFolderNameScalars
            ? QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData()),
                                kMaxFolderNameScalars)
            : words;
    if (cut.isEmpty() && allowDefault)
        return L10n::tr(u"Nouveau dossier"_s);
    return cut;
}

bool matchesQuery(const QString &query, const QStringList &texts)
{
    const QString foldedQuery = folded(collapsed(query));
    if (foldedQuery.isEmpty())
        return true;
    // Joining with a space lets the words match in any order and across texts: "bleu cui" matches
    // "Cuisine" and "Bleu".
    const QString haystack = folded(collapsed(texts.join(u' ')));
    const QStringList words = foldedQuery.split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (!haystack.contains(word))
            return false;
    }
    return true;
}

QStringList normalizedTags(const QStringList &tags)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &tag : tags) {
        const QString clean = collapsed(tag);
        if (clean.isEmpty())
            continue;
        const QString key = folded(clean);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(clean);
    }
    return result;
}

} // namespace lumetra::OrganizationText
