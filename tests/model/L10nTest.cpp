/*
 * Checks the French and English text layer: choosing a language from preferences, binding it to a
 * scope or a thread, and looking up, formatting and pluralising texts under it. Apart from the
 * preference table, the tests bind a language with L10n::Scope, because the lookups read the
 * current language rather than take it as an argument. The French text doubles as the lookup key,
 * so a text without an entry comes back as it went in. The tests that use other threads wait for
 * them before reading the strings they wrote.
 */
#include "model/L10n.h"

#include "support/QtPrinting.h"

#include <QThreadPool>

#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace lumetra;
using namespace Qt::StringLiterals;

TEST(L10n, LanguageFromPreferences)
{
    // Regions are ignored and unsupported languages are passed over: de-DE then en-US gives en.
    // With no supported entry, or an empty list, the answer is fr.
    const struct
    {
        QStringList prefs;
        const char *expected;
    } cases[] = {
        {{u"en-GB"_s}, "en"},
        {{u"fr-FR"_s, u"en"_s}, "fr"},
        {{u"de-DE"_s, u"en-US"_s}, "en"},
        {{u"de"_s, u"es"_s}, "fr"},
        {{}, "fr"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prefs.join(u',').toStdString());
        EXPECT_EQ(L10n::languageFromPreferences(c.prefs), QString::fromLatin1(c.expected));
    }
}

TEST(L10n, OverrideBindsTheLanguageAndNests)
{
    L10n::Scope outer(u"en-GB"_s);
    EXPECT_EQ(L10n::language(), u"en"_s);
    {
        // An unsupported name binds French; it does not leave the outer English in force.
        L10n::Scope inner(u"de"_s);
        EXPECT_EQ(L10n::language(), u"fr"_s);
        EXPECT_EQ(L10n::tr(u"Sans titre"_s), u"Sans titre"_s);
    }
    // The end of the inner scope brings back the outer language, not the default one.
    EXPECT_EQ(L10n::language(), u"en"_s);
    EXPECT_EQ(L10n::tr(u"Sans titre"_s), u"Untitled"_s);
    EXPECT_EQ(L10n::tr(u"Texte absent de la table"_s), u"Texte absent de la table"_s);
}

TEST(L10n, PickAndFormat)
{
    for (const char *lang : {"fr", "en"}) {
        L10n::Scope scope(QString::fromLatin1(lang));
        // A null English text makes pick return the French one under either language.
        EXPECT_EQ(L10n::pick(u"Bonjour"_s, QString()), u"Bonjour"_s);
        EXPECT_EQ(L10n::fmt(u"%lld moments"_s, 3), u"3 moments"_s);
        // Integers get no digit grouping in either language.
        EXPECT_EQ(L10n::fmt(u"%lld min"_s, 1500), u"1500 min"_s);
    }
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(L10n::pick(u"Bonjour"_s, u"Hello"_s), u"Hello"_s);
    EXPECT_EQ(L10n::fmt(u"%.1f h"_s, 2.5), u"2.5 h"_s);
    // The English scope is still alive here; the innermost binding wins.
    L10n::Scope fr(u"fr"_s);
    EXPECT_EQ(L10n::fmt(u"%.1f h"_s, 2.5), u"2,5 h"_s);
    EXPECT_EQ(L10n::fmt(u"Valeur pédagogique invalide pour %@."_s, u"type"_s),
              u"Valeur pédagogique invalide pour type."_s);
    // Numbered placeholders take arguments by position, so %2$@ yields b before %1$@ yields a, and
    // %% yields one percent sign.
    EXPECT_EQ(L10n::fmt(u"%2$@ puis %1$@ à 100 %%"_s, u"a"_s, u"b"_s), u"b puis a à 100 %"_s);
}

TEST(L10n, OverrideIsPerThread)
{
    L10n::Scope en(u"en"_s);
    QString seen;
    std::thread([&] {
        // The join below must come before seen is read, since the thread writes it by reference.
        seen = L10n::withLanguage(u"fr"_s, [] { return L10n::language(); });
    }).join();
    EXPECT_EQ(seen, u"fr"_s);
    EXPECT_EQ(L10n::language(), u"en"_s);
}

TEST(L10n, PluralFormsFollowTheInterfaceLanguage)
{
    // Zero is singular in French and plural in English; -1 is plural in English, so the sign is
    // not dropped.
    const struct
    {
        const char *language;
        qint64 count;
        bool singular;
    } cases[] = {{"fr", 0, true},  {"fr", 1, true}, {"fr", 2, false}, {"fr", 1000, false},
                 {"en", 0, false}, {"en", 1, true}, {"en", 2, false}, {"en", -1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
        L10n::Scope scope(QString::fromLatin1(c.language));
        EXPECT_EQ(L10n::plural(c.count, u"un"_s, u"plusieurs"_s),
                  c.singular ? u"un"_s : u"plusieurs"_s);
    }
}

TEST(L10n, WorkStartedInsideAScopeInheritsItsLanguage)
{
    const QString outside = L10n::language();
    // The bound language must differ from the one outside, or inheriting it could not be told from
    // falling back to it.
    const QString other = outside == u"en" ? u"fr"_s : u"en"_s;
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QString inThread, inPool, afterwards, unbound;
    {
        L10n::Scope scope(other);
        std::thread(L10n::inheriting([&] { inThread = L10n::language(); })).join();
        pool.start(L10n::inheriting([&] { inPool = L10n::language(); }));
        pool.waitForDone();
        // Without the wrapper another thread keeps its own language.
        std::thread([&] { unbound = L10n::language(); }).join();
    }
    // The pool's thread forgets the binding once the task is done.
    pool.start([&] { afterwards = L10n::language(); });
    pool.waitForDone();
    EXPECT_EQ(inThread, other);
    EXPECT_EQ(inPool, other);
    EXPECT_EQ(unbound, outside);
    EXPECT_EQ(afterwards, outside);
    // Arguments and results pass through.
    L10n::Scope en(u"en"_s);
    // The language is taken when the function is wrapped, here on the English thread, and not when
    // task runs: the new thread has no binding, yet task(2) gives en2.
    auto task =
        L10n::inheriting([](int n) -> QString { return L10n::language() + QString::number(n); });
    std::optional<QString> result;
    std::thread([&] { result = task(2); }).join();
    EXPECT_EQ(result, u"en2"_s);
}

// "Titre" names a scenario's or an activity's title everywhere but in the Markdown editor, where
// it is a heading: that one area keeps its own English, and every other place the shared one.
TEST(L10n, AnAreaReadsItsOwnEntriesBeforeTheSharedOnes)
{
    // The area is found by whole directory names, src directly followed by richtext, in absolute
    // and relative paths alike. An earlier src in the path does not hide it, while mysrc/richtext
    // or tests/richtext does not match.
    const struct
    {
        const char *file;
        const char16_t *english;
    } cases[] = {
        {"/w/lumetra/src/richtext/MarkdownAction.cpp", u"Heading"},
        {"/w/lumetra/src/richtext/views/MarkdownEditor.h", u"Heading"},
        {"src/richtext/MarkdownAction.cpp", u"Heading"},
        {"/home/t/src/lumetra/src/richtext/MarkdownAction.cpp", u"Heading"},
        {"/w/lumetra/src/export/ScenarioExporterMarkdown.cpp", u"Title"},
        {"/w/lumetra/src/board/views/ScenarioGrid.cpp", u"Title"},
        {"/w/lumetra/src/main.cpp", u"Title"},
        {"/w/lumetra/tests/richtext/MarkdownTest.cpp", u"Title"},
        {"/w/richtext/Outside.cpp", u"Title"},
        {"/w/lumetra/mysrc/richtext/Outside.cpp", u"Title"},
        {nullptr, u"Title"},
    };
    L10n::Scope en(u"en"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        EXPECT_EQ(L10n::translate(u"Titre"_s, c.file), QString::fromUtf16(c.english));
    }
    // A text that the area does not hold falls back to the shared entry; French stays French.
    EXPECT_EQ(L10n::translate(u"Sans titre"_s, "/w/src/richtext/X.cpp"), u"Untitled"_s);
    L10n::Scope fr(u"fr"_s);
    EXPECT_EQ(L10n::translate(u"Titre"_s, "/w/src/richtext/X.cpp"), u"Titre"_s);
}

TEST(L10n, TrAndFmtTakeTheAreaOfTheCallingFile)
{
    // This file is outside src/, so it reads the shared entries.
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(L10n::tr(u"Titre"_s), u"Title"_s);
    EXPECT_EQ(L10n::fmt(u"Titre"_s), u"Title"_s);
}
