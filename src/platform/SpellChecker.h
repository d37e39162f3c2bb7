#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

class Hunspell;

namespace lumetra {

// Spelling over the system's Hunspell dictionaries. Without a dictionary it checks nothing: every
// word passes and there are no suggestions.
class SpellChecker
{
public:
    struct Word
    {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Word &) const = default;
    };

    static constexpr const char *systemFolder = "/usr/share/hunspell";

    // "fr" → fr_FR, "en" → en_US, looked up in folder.
    explicit SpellChecker(const QString &language,
                          const QString &folder = QString::fromLatin1(systemFolder));
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    // One checker per language for the whole process: loading a dictionary takes a while.
    static SpellChecker &forLanguage(const QString &language);
    static QString dictionaryName(const QString &language);

    bool available() const { return m_hunspell != nullptr; }
    bool isMisspelled(const QString &word) const;
    QStringList suggestions(const QString &word) const;

    // The words of text worth checking: no single letters, nothing with a digit, nothing inside a
    // web address.
    static QList<Word> words(const QString &text);
    QList<Word> misspellings(const QString &text) const;

private:
    std::optional<std::string> encode(const QString &word) const;
    QString decode(const std::string &bytes) const;

    std::unique_ptr<Hunspell> m_hunspell;
    bool m_utf8 = true;
};

} // namespace lumetra
