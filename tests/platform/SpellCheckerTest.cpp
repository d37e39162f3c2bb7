/*
 * Checks the spelling of French and English words, the suggestions for wrong ones, and how a text
 * is cut into words. forLanguage gives the checker for a language, words finds the ranges worth
 * judging, and misspellings returns the ranges of the wrong ones. A checker built on a folder
 * without a dictionary stays usable but reports nothing.
 */
#include "platform/SpellChecker.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

TEST(SpellChecker, JudgesWordsInTheInterfaceLanguage)
{
    struct Case
    {
        const char *language;
        QString word;
        bool misspelled;
    };
    // Both the typographic and the ASCII apostrophe are accepted. The language decides: élèves is
    // right in French and wrong in English.
    const Case cases[] = {
        {"fr", u"élèves"_s, false},      {"fr", u"aujourd’hui"_s, false},
        {"fr", u"aujourd'hui"_s, false}, {"fr", u"l’eau"_s, false},
        {"fr", u"Bonjour"_s, false},     {"fr", u"élvès"_s, true},
        {"fr", u"scénaryo"_s, true},     {"fr", u"aujourd’hiu"_s, true},
        {"en", u"teacher"_s, false},     {"en", u"don’t"_s, false},
        {"en", u"teahcer"_s, true},      {"en", u"élèves"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        const SpellChecker &checker = SpellChecker::forLanguage(QString::fromLatin1(c.language));
        // Without a dictionary no word counts as misspelled, so the correct words would pass
        // unchecked.
        ASSERT_TRUE(checker.available());
        EXPECT_EQ(checker.isMisspelled(c.word), c.misspelled);
    }
}

TEST(SpellChecker, SuggestsTheWordKeepingTheTypedApostrophe)
{
    const SpellChecker &fr = SpellChecker::forLanguage(u"fr"_s);
    EXPECT_TRUE(fr.suggestions(u"élvès"_s).contains(u"élèves"_s));
    // The typed apostrophe is the typographic one, and the suggestion has to carry it too, not the
    // ASCII one.
    const QStringList elided = fr.suggestions(u"aujourd’hiu"_s);
    EXPECT_TRUE(elided.contains(u"aujourd’hui"_s)) << elided.join(u", "_s).toStdString();
    EXPECT_TRUE(
        SpellChecker::forLanguage(u"en"_s).suggestions(u"teahcer"_s).contains(u"teacher"_s));
}

TEST(SpellChecker, WordsSkipLettersAloneDigitsAndAddresses)
{
    const QString text =
        u"Les élèves d’aujourd’hui lisent 3 textes en 2e, a voir sur https://exemple.fr/pagge "
        u"ou www.sitte.fr, puis l’eau."_s;
    QStringList found;
    // Start and length index the text itself. The lone a, 3, 2e and both addresses drop out whole,
    // so pagge and sitte are never judged.
    for (const SpellChecker::Word &w : SpellChecker::words(text))
        found << text.mid(w.start, w.length);
    EXPECT_EQ(found,
              (QStringList{u"Les"_s, u"élèves"_s, u"d’aujourd’hui"_s, u"lisent"_s, u"textes"_s,
                           u"en"_s, u"voir"_s, u"sur"_s, u"ou"_s, u"puis"_s, u"l’eau"_s}));
}

TEST(SpellChecker, FindsTheMisspelledWordsOfAText)
{
    const QString text = u"Les élvès lisent un scénaryo."_s;
    const auto found = SpellChecker::forLanguage(u"fr"_s).misspellings(text);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(text.mid(found[0].start, found[0].length), u"élvès"_s);
    EXPECT_EQ(text.mid(found[1].start, found[1].length), u"scénaryo"_s);
}

TEST(SpellChecker, WithoutADictionaryNothingIsFlagged)
{
    QTemporaryDir empty;
    const SpellChecker checker(u"fr"_s, empty.path());
    EXPECT_FALSE(checker.available());
    EXPECT_FALSE(checker.isMisspelled(u"élvès"_s));
    EXPECT_TRUE(checker.suggestions(u"élvès"_s).isEmpty());
    EXPECT_TRUE(checker.misspellings(u"Les élvès lisent un scénaryo."_s).isEmpty());
}
