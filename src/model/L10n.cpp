/*
 * Picks the interface language, turns French source texts into English ones and fills their
 * placeholders. language() decides first: the thread's override if a Scope has bound one, else the
 * system preference. tr() and fmt() both go through translate(), which asks the loaded tables and
 * falls back to the French text, so a missing entry still shows something. fmt() then passes the
 * pattern to format() with the matching locale. The tables and the system language are worked out
 * once per process; the override belongs to each thread.
 */
#include "model/L10n.h"

#include <QDir>
#include <QRegularExpression>
#include <QTranslator>

#include <memory>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Unset means the system language applies. Scope writes it, and a new thread starts unset whatever
// its creator had bound.
thread_local std::optional<QString> t_override;

// One compiled table and the area its file belongs to ("richtext" for richtext-editor.en.qm).
struct EnglishTable
{
    std::unique_ptr<QTranslator> translator;
    QByteArray area;
};

// The first caller loads the tables and they stay for the life of the process. Sorting by file
// name fixes the lookup order, so the same table wins each time two hold the same text.
const std::vector<EnglishTable> &englishTables()
{
    static const std::vector<EnglishTable> tables = [] {
        std::vector<EnglishTable> list;
        const QDir dir(u":/i18n"_s);
        for (const QString &name : dir.entryList({u"*.qm"_s}, QDir::Files, QDir::Name)) {
            auto translator = std::make_unique<QTranslator>();
            // A file that fails to load is left out, so it doesn't count for hasEnglishTable()
            // either.
            if (!translator->load(dir.filePath(name)))
                continue;
            const qsizetype end = name.indexOf(QRegularExpression(u"[-.]"_s));
            list.push_back({std::move(translator), name.left(end).toUtf8()});
        }
        return list;
    }();
    return tables;
}

// The folder under src/ that holds the file (the last "src/" of the path counts), as a
// null-terminated context name; empty for a file elsewhere or directly in src/.
QByteArray areaOf(const char *file)
{
    if (!file)
        return {};
    const std::string_view path(file);
    size_t start = std::string_view::npos;
    // "src/" counts only at the start of a path segment: "/src/app/src/model/L10n.cpp" gives
    // "model", while "mysrc/" is passed over.
    for (size_t at = path.find("src/"); at != std::string_view::npos;
         at = path.find("src/", at + 1)) {
        if (at == 0 || path[at - 1] == '/')
            start = at + 4;
    }
    if (start == std::string_view::npos)
        return {};
    const size_t end = path.find('/', start);
    if (end == std::string_view::npos)
        return {};
    return QByteArray(path.data() + start, qsizetype(end - start));
}

// The argument's stored type leads and the conversion only refines it: a text comes back unchanged
// even under %d or %f. A negative precision means none was given, which gives 6 decimals under %f.
QString formatNumber(const L10nArg &arg, QChar conversion, int precision, const QLocale &locale)
{
    return std::visit(
        [&](const auto &v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, qint64>) {
                if (conversion == u'f')
                    return locale.toString(double(v), 'f', precision < 0 ? 6 : precision);
                return QString::number(v);
            } else {
                if (conversion == u'f')
                    return locale.toString(v, 'f', precision < 0 ? 6 : precision);
                if (conversion == u'@')
                    return locale.toString(v, 'g', QLocale::FloatingPointShortest);
                // An integer conversion drops the fraction: 2.9 under %d gives "2".
                return QString::number(qint64(v));
            }
        },
        arg.value());
}

} // namespace

QString L10n::languageFromPreferences(const QStringList &uiLanguages)
{
    for (const QString &lang : uiLanguages) {
        if (lang.startsWith(u"en"_s, Qt::CaseInsensitive))
            return u"en"_s;
        if (lang.startsWith(u"fr"_s, Qt::CaseInsensitive))
            return u"fr"_s;
    }
    return u"fr"_s;
}

QString L10n::systemLanguage()
{
    // Read once, so a change of the system's preferences while the program runs isn't noticed.
    static const QString language = languageFromPreferences(QLocale::system().uiLanguages());
    return language;
}

QString L10n::language()
{
    if (t_override)
        return t_override->startsWith(u"en"_s) ? u"en"_s : u"fr"_s;
    return systemLanguage();
}

std::optional<QString> L10n::languageOverride() { return t_override; }

L10n::Scope::Scope(std::optional<QString> language)
    : m_previous(t_override)
{
    // No language leaves the current binding alone rather than clearing it; the destructor then
    // restores the same value.
    if (language)
        t_override = std::move(language);
}

L10n::Scope::~Scope() { t_override = m_previous; }

bool L10n::hasEnglishTable() { return !englishTables().empty(); }

QString L10n::tr(const L10nText &french) { return translate(french.french(), french.file()); }

// The UTF-8 bytes of the French text are the lookup key, so rewording a French text loses its
// English until the tables follow. An empty result counts as not found and moves the search on.
QString L10n::translate(const QString &french, const char *sourceFile)
{
    if (language() != u"en"_s)
        return french;
    const QByteArray key = french.toUtf8();
    // Only an area's own tables may hold its context (the table check sees to it).
    if (const QByteArray area = areaOf(sourceFile); !area.isEmpty()) {
        for (const EnglishTable &table : englishTables()) {
            if (table.area != area)
                continue;
            const QString english = table.translator->translate(area.constData(), key.constData());
            if (!english.isEmpty())
                return english;
        }
    }
    for (const EnglishTable &table : englishTables()) {
        const QString english = table.translator->translate("L10n", key.constData());
        if (!english.isEmpty())
            return english;
    }
    return french;
}

QString L10n::pick(const QString &french, const QString &english)
{
    if (language() == u"en"_s && !english.isEmpty())
        return english;
    return french;
}

QString L10n::plural(qint64 count, const QString &frenchOne, const QString &frenchOther)
{
    // For 0, English takes frenchOther and French takes frenchOne; -1 takes frenchOther in both.
    const bool one = language() == u"en"_s ? count == 1 : (count == 0 || count == 1);
    return one ? frenchOne : frenchOther;
}

QLocale L10n::frenchLocale()
{
    static const QLocale locale(QLocale::French, QLocale::France);
    return locale;
}

QLocale L10n::englishLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QLocale L10n::locale() { return language() == u"en"_s ? englishLocale() : frenchLocale(); }

QString L10n::fmt(const L10nText &frenchFormat, std::initializer_list<L10nArg> args)
{
    QLocale loc = locale();
    // Keeps long numbers unbroken: 1234.5 under "%.1f" gives "1234,5" in French, with no separator
    // after the 1.
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return format(tr(frenchFormat), args, loc);
}

QString L10n::format(const QString &pattern, std::initializer_list<L10nArg> args,
                     const QLocale &locale)
{
    const std::vector<L10nArg> list(args);
    QString out;
    out.reserve(pattern.size() + 16);
    size_t next = 0;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c != u'%' || i + 1 >= n) {
            out.append(c);
            continue;
        }
        qsizetype j = i + 1;
        if (pattern.at(j) == u'%') {
            out.append(u'%');
            i = j;
            continue;
        }
        // Optional position "N$".
        std::optional<size_t> position;
        qsizetype k = j;
        while (k < n && pattern.at(k).isDigit())
            ++k;
        if (k > j && k < n && pattern.at(k) == u'$') {
            // Positions count from 1. "%0$@" wraps to the largest size_t, which the range check
            // below turns into no output.
            position = size_t(pattern.mid(j, k - j).toUInt()) - 1;
            j = k + 1;
        }
        int precision = -1;
        if (j < n && pattern.at(j) == u'.') {
            qsizetype p = j + 1;
            while (p < n && pattern.at(p).isDigit())
                ++p;
            // A dot without digits reads as 0, so "%.f" prints no decimals.
            precision = pattern.mid(j + 1, p - j - 1).toInt();
            j = p;
        }
        // Length modifiers are skipped, since each argument carries its own type.
        while (j < n && (pattern.at(j) == u'l' || pattern.at(j) == u'h' || pattern.at(j) == u'q'))
            ++j;
        if (j >= n) {
            out.append(pattern.mid(i));
            break;
        }
        const QChar conv = pattern.at(j);
        const bool known = conv == u'@' || conv == u'd' || conv == u'i' || conv == u'u' ||
                           conv == u'f' || conv == u's';
        if (!known) {
            // Copied as written, using up no argument. Widths end here too: in "%5d" the 5 is
            // taken as the conversion, so the whole text stays literal.
            out.append(pattern.mid(i, j - i + 1));
            i = j;
            continue;
        }
        // A positioned placeholder doesn't advance the running index: "%2$@ %@" with a and b gives
        // "b a". An index past the list prints nothing.
        const size_t index = position.value_or(next);
        if (!position)
            ++next;
        if (index < list.size())
            out.append(
                formatNumber(list[index], conv == u's' ? QChar(u'@') : conv, precision, locale));
        i = j;
    }
    return out;
}

} // namespace lumetra
