#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <variant>

namespace lumetra {

// One argument of L10n::fmt: a text, an integer or a decimal number.
class L10nArg
{
public:
    L10nArg(const QString &text)
        : m_value(text)
    {
    }
    L10nArg(QStringView text)
        : m_value(text.toString())
    {
    }
    L10nArg(const char16_t *text)
        : m_value(QString::fromUtf16(text))
    {
    }
    L10nArg(int number)
        : m_value(qint64(number))
    {
    }
    L10nArg(long number)
        : m_value(qint64(number))
    {
    }
    L10nArg(long long number)
        : m_value(qint64(number))
    {
    }
    L10nArg(unsigned number)
        : m_value(qint64(number))
    {
    }
    L10nArg(unsigned long number)
        : m_value(qint64(number))
    {
    }
    L10nArg(unsigned long long number)
        : m_value(qint64(number))
    {
    }
    L10nArg(double number)
        : m_value(number)
    {
    }

    const std::variant<QString, qint64, double> &value() const { return m_value; }

private:
    std::variant<QString, qint64, double> m_value;
};

// A French source text and the source file that asks for it. The file's folder under src/ is
// its area: the area's own entries (a table context named after the folder, as "richtext") come
// before the shared ones (context "L10n"), for the rare text whose English depends on the place.
class L10nText
{
public:
    template <typename T>
    requires std::is_convertible_v<T &&, QString>
    // __builtin_FILE rather than std::source_location, which clang 14 (the fuzz build's
    // compiler) cannot evaluate: both name the calling file.
    L10nText(T &&french, const char *file = __builtin_FILE())
        : m_french(std::forward<T>(french))
        , m_file(file)
    {
    }

    const QString &french() const { return m_french; }
    const char *file() const { return m_file; }

private:
    QString m_french;
    const char *m_file;
};

// French text is the source and the key of its English translation; the language is "fr" or "en".
class L10n
{
public:
    static QString language();
    static QString systemLanguage();
    // "en" when the first preferred language that is English or French is English, else "fr".
    static QString languageFromPreferences(const QStringList &uiLanguages);

    static QString tr(const L10nText &french);
    static QString fmt(const L10nText &frenchFormat, std::initializer_list<L10nArg> args);
    template <typename... Args>
    static QString fmt(const L10nText &frenchFormat, const Args &...args)
    {
        return fmt(frenchFormat, {L10nArg(args)...});
    }
    // What tr() gives to code in that source file (its area is the folder under src/).
    static QString translate(const QString &french, const char *sourceFile);
    // Fills "%@", "%lld", "%d", "%f", "%.Nf" and "%N$@" placeholders without translating.
    static QString format(const QString &pattern, std::initializer_list<L10nArg> args,
                          const QLocale &locale);
    static QString pick(const QString &french, const QString &english);
    // The French pattern of the count's plural form in the interface language (French takes the
    // singular for 0 and 1, English for 1 only), to hand to fmt() or tr().
    static QString plural(qint64 count, const QString &frenchOne, const QString &frenchOther);

    static QLocale frenchLocale();
    static QLocale englishLocale();
    static QLocale locale();
    // False when no English table was found; the interface then stays in French.
    static bool hasEnglishTable();

    // The override bound on this thread, to hand to work started elsewhere.
    static std::optional<QString> languageOverride();

    // Binds the language for the scope's lifetime on this thread; scopes nest.
    class Scope
    {
    public:
        explicit Scope(std::optional<QString> language);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        std::optional<QString> m_previous;
    };

    template <typename F> static auto withLanguage(const QString &language, F &&body)
    {
        Scope scope(language);
        return std::forward<F>(body)();
    }

    // The work with the override bound here, for another thread or a pool: tasks started inside
    // a scope use its language, and a pool thread forgets it when the task ends.
    template <typename F> static auto inheriting(F &&work)
    {
        return
            [language = languageOverride(), work = std::forward<F>(work)](auto &&...args) mutable {
                Scope scope(language);
                return work(std::forward<decltype(args)>(args)...);
            };
    }
};

} // namespace lumetra
