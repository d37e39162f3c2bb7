/*
 * Checks words against a Hunspell dictionary and proposes corrections. The constructor loads the
 * dictionary only when both of its files exist and its encoding can be converted; otherwise
 * m_hunspell stays null and the queries return early with nothing to report. Running text goes
 * through words(), which picks the pieces worth checking, and then isMisspelled(). Words are
 * converted by encode() on the way to Hunspell, and its suggestions by decode() on the way back.
 */
#include "platform/SpellChecker.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <hunspell.hxx>
#include <map>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The dictionary's SET line; Hunspell reads ISO8859-1 when there is none.
QString declaredEncoding(const QString &affPath)
{
    QFile aff(affPath);
    if (!aff.open(QIODevice::ReadOnly))
        return {};
    // The first SET line wins: "SET UTF-8" gives "UTF-8". A file that cannot be opened has given a
    // null string above, which matches no encoding, so the constructor leaves it unused.
    while (!aff.atEnd()) {
        const QByteArray line = aff.readLine().trimmed();
        if (line.startsWith("SET ") || line.startsWith("SET\t"))
            return QString::fromLatin1(line.mid(4).trimmed()).toUpper();
    }
    return u"ISO8859-1"_s;
}

bool isLatin1(const QString &encoding)
{
    return encoding == u"ISO8859-1"_s || encoding == u"ISO-8859-1"_s || encoding == u"LATIN1"_s;
}

} // namespace

SpellChecker::SpellChecker(const QString &language, const QString &folder)
{
    const QString base = QDir(folder).filePath(dictionaryName(language));
    const QString aff = base + u".aff"_s;
    const QString dic = base + u".dic"_s;
    if (!QFile::exists(aff) || !QFile::exists(dic))
        return;
    const QString encoding = declaredEncoding(aff);
    // Other 8-bit encodings have no converter here; such a dictionary is left unused rather than
    // fed mangled words.
    if (encoding == u"UTF-8"_s)
        m_utf8 = true;
    else if (isLatin1(encoding))
        m_utf8 = false;
    else
        return;
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                            QFile::encodeName(dic).constData());
}

SpellChecker::~SpellChecker() = default;

SpellChecker &SpellChecker::forLanguage(const QString &language)
{
    static std::map<QString, std::unique_ptr<SpellChecker>> checkers;
    const QString name = dictionaryName(language);
    // Keyed by dictionary name, so "en" and "en_GB" share one checker. Entries are never removed,
    // which keeps the returned references valid.
    auto &checker = checkers[name];
    if (!checker)
        checker = std::make_unique<SpellChecker>(language);
    return *checker;
}

QString SpellChecker::dictionaryName(const QString &language)
{
    return language.startsWith(u"en"_s) ? u"en_US"_s : u"fr_FR"_s;
}

std::optional<std::string> SpellChecker::encode(const QString &word) const
{
    if (m_utf8)
        return word.toStdString();
    // Latin-1 holds code points up to 0xff, so "cœur" has no encoding: œ is U+0153. Without this
    // test toLatin1() would put a substitute character in its place.
    for (QChar c : word) {
        if (c.unicode() > 0xff)
            return std::nullopt;
    }
    return word.toLatin1().toStdString();
}

QString SpellChecker::decode(const std::string &bytes) const
{
    return m_utf8 ? QString::fromStdString(bytes)
                  : QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

bool SpellChecker::isMisspelled(const QString &word) const
{
    if (!m_hunspell || word.isEmpty())
        return false;
    const auto encoded = encode(word);
    // A word the dictionary cannot even spell is beyond judging.
    if (!encoded)
        return false;
    if (m_hunspell->spell(*encoded))
        return false;
    // Dictionaries list elisions with the straight apostrophe.
    if (word.contains(u'’')) {
        QString straight = word;
        straight.replace(u'’', u'\'');
        if (const auto again = encode(straight); again && m_hunspell->spell(*again))
            return false;
    }
    return true;
}

QStringList SpellChecker::suggestions(const QString &word) const
{
    QStringList out;
    if (!m_hunspell)
        return out;
    QString lookup = word;
    lookup.replace(u'’', u'\'');
    const auto encoded = encode(lookup);
    if (!encoded)
        return out;
    const bool typographic = word.contains(u'’');
    for (const std::string &s : m_hunspell->suggest(*encoded)) {
        QString suggestion = decode(s);
        // Keep the apostrophe the teacher typed.
        if (typographic)
            suggestion.replace(u'\'', u'’');
        // Two suggestions that differ only in their apostrophe become equal after the replacement
        // above.
        if (!out.contains(suggestion))
            out << suggestion;
    }
    return out;
}

QList<SpellChecker::Word> SpellChecker::words(const QString &text)
{
    static const QRegularExpression address(uR"((?:\b[A-Za-z][A-Za-z0-9+.\-]*://|\bwww\.)\S+)"_s);
    QList<std::pair<qsizetype, qsizetype>> skipped;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        skipped.append({m.capturedStart(), m.capturedEnd()});
    }

    QList<Word> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    // Boundaries cut the text into adjoining pieces, with spaces and punctuation as pieces too;
    // the letter test drops those. start must therefore advance even when a piece is skipped.
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const qsizetype length = end - start;
        const QStringView piece = QStringView(text).mid(start, length);
        bool letters = false;
        bool digits = false;
        qsizetype letterCount = 0;
        for (QChar c : piece) {
            if (c.isLetter()) {
                letters = true;
                ++letterCount;
            } else if (c.isDigit()) {
                digits = true;
            }
        }
        const bool inAddress = std::any_of(skipped.begin(), skipped.end(), [&](const auto &r) {
            return start < r.second && end > r.first;
        });
        if (letters && !digits && letterCount > 1 && !inAddress)
            out.append({start, length});
        start = end;
    }
    return out;
}

QList<SpellChecker::Word> SpellChecker::misspellings(const QString &text) const
{
    QList<Word> out;
    if (!m_hunspell)
        return out;
    for (const Word &w : words(text)) {
        // The kept positions are offsets into the whole text, so a caller can mark the words in
        // place.
        if (isMisspelled(text.mid(w.start, w.length)))
            out.append(w);
    }
    return out;
}

} // namespace lumetra
