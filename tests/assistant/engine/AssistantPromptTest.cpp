/*
 * Compares the assistant's prompt texts with expected texts, some read from fixture files and some
 * written out below. The functions under test take no language argument, so each test first
 * creates an L10n::Scope and then asks for a text. What varies is the input: a teacher's profile,
 * a school name, or Bloom and school catalogues built by hand to force each fallback between
 * languages. One test leaves the hand-made data aside and checks that the shared catalogues really
 * close the conversation prompt.
 */
#include "assistant/engine/AssistantPrompt.h"

#include "assistant/engine/AssistantPlanning.h"
#include "catalogues/BloomCategory.h"
#include "catalogues/SchoolCatalog.h"
#include "model/L10n.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Decodes the fixture as UTF-8, so accented French compares equal to the returned QString. The
// name carries language and extension, as in conversation.fr.txt.
QString prompt(const QString &name)
{
    return QString::fromUtf8(test::fixture(u"assistant/prompts/"_s + name));
}

} // namespace

TEST(AssistantPrompt, ConversationAndDraftingPromptsInBothLanguages)
{
    struct Case
    {
        // The language goes to the scope and the suffix picks the fixture; they differ for "de",
        // which must give the "fr" files, and for "en-GB", which must give the "en" ones.
        QString language;
        QString suffix;
    };
    // Any language that does not begin with "en" is French.
    for (const Case &c : {Case{u"fr"_s, u"fr"_s}, Case{u"de"_s, u"fr"_s}, Case{u"en"_s, u"en"_s},
                          Case{u"en-GB"_s, u"en"_s}}) {
        SCOPED_TRACE(c.language.toStdString());
        L10n::Scope language(c.language);
        EXPECT_EQ(AssistantPrompt::conversation(false),
                  prompt(u"conversation."_s + c.suffix + u".txt"_s));
        EXPECT_EQ(AssistantPrompt::conversation(true),
                  prompt(u"conversation-plans."_s + c.suffix + u".txt"_s));
        EXPECT_EQ(AssistantPrompt::drafting(), prompt(u"drafting."_s + c.suffix + u".txt"_s));
    }
}

TEST(AssistantPrompt, TeacherContextBlock)
{
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        SCOPED_TRACE(language.toStdString());
        L10n::Scope scope(language);
        const QString open = prompt(u"teacher-context-open."_s + language + u".txt"_s);
        const QString close = prompt(u"teacher-context-close."_s + language + u".txt"_s);
        // Rebuilds the expected layout: an empty line to part the block from what precedes it,
        // then the opening text, the kept profile and the closing text, each on its own line.
        const auto block = [&](const QString &kept) -> QString {
            return u"\n\n"_s + open + u'\n' + kept + u'\n' + close;
        };

        // A blank or null profile must give nothing at all, not an opening and a closing with
        // nothing between them.
        EXPECT_EQ(AssistantPrompt::profile(u"  \n\t\n "_s), QString());
        EXPECT_EQ(AssistantPrompt::profile(QString()), QString());
        // Trimming touches the two ends only: the line break between "SVT" and "Seconde" stays.
        EXPECT_EQ(AssistantPrompt::profile(u"\n\n  Lycée, SVT\nSeconde  \n\n"_s),
                  block(u"Lycée, SVT\nSeconde"_s));

        // Cut at 4000 user-perceived characters: an accent written as a combining mark stays
        // with its letter.
        const QString accented = u"e\u0301"_s;
        // Each accented letter is two UTF-16 units, so this string is twice as long as the limit
        // by QString::size() and yet exactly at it by characters. A cut by size() would lose half
        // of it.
        const QString exact = accented.repeated(AssistantPrompt::maxProfileCharacters);
        // Trimming comes before counting: if the leading line break and space counted, the last
        // two letters would be cut.
        EXPECT_EQ(AssistantPrompt::profile(u"\n "_s + exact + u" \n"_s), block(exact));
        EXPECT_EQ(AssistantPrompt::profile(u"  "_s + exact + u"xyz"_s), block(exact));
    }
}

TEST(AssistantPlanning, Welcome)
{
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        SCOPED_TRACE(language.toStdString());
        L10n::Scope scope(language);
        const QString without = prompt(u"welcome."_s + language + u".txt"_s);
        const QString with = prompt(u"welcome-with-context."_s + language + u".txt"_s);
        EXPECT_EQ(AssistantPlanning::welcome(QString()), without);
        // Whitespace alone counts as no context, as it does for the profile block.
        EXPECT_EQ(AssistantPlanning::welcome(u" \n\t"_s), without);
        EXPECT_EQ(AssistantPlanning::welcome(u"Professeur de SVT"_s), with);
    }
}

TEST(AssistantPrompt, CatalogueBlocks)
{
    // The values go by position: id, English id, label, English label, verbs, English verbs. This
    // first category has them all; each of the next three lacks something in English.
    BloomCategory named{u"memoriser"_s,
                        u"remember"_s,
                        u"Mémoriser"_s,
                        u"Remember"_s,
                        {u"citer"_s, u"nommer"_s},
                        QStringList{u"quote"_s, u"name"_s}};
    // An empty English id falls back to the French one while the English verbs are still used,
    // which gives "- comprendre: explain" in English.
    BloomCategory noEnglishId{u"comprendre"_s,  u""_s,
                              u"Comprendre"_s,  std::nullopt,
                              {u"expliquer"_s}, QStringList{u"explain"_s}};
    // With no English verb list at all, the English block prints the French verbs under the
    // English id.
    BloomCategory noEnglishVerbs{
        u"appliquer"_s, u"apply"_s, u"Appliquer"_s, std::nullopt, {u"calculer"_s, u"résoudre"_s},
        std::nullopt};
    // A list that is present but empty is not the same as an absent one: there is no fallback, and
    // the English line ends after "create: ".
    BloomCategory emptyEnglishVerbs{u"creer"_s,   u"create"_s,  u"Créer"_s,
                                    std::nullopt, {u"créer"_s}, QStringList{}};
    const QList<BloomCategory> categories{named, noEnglishId, noEnglishVerbs, emptyEnglishVerbs};

    SchoolCatalog schools;
    // The three systems cover the label lookup: a label in both languages, a French label that
    // English must borrow, and no label, where the id is printed twice as "vide (vide)".
    schools.systems = {{u"fr"_s, {{u"fr"_s, u"France"_s}, {u"en"_s, u"France"_s}}},
                       {u"be-fwb"_s, {{u"fr"_s, u"Belgique – FWB"_s}}},
                       {u"vide"_s, {}}};
    // Levels exist for "fr" alone, so the other two systems print nothing after the colon and its
    // space. The order of insertion, 6e then 5e, is the order printed.
    schools.levels.insert(u"fr"_s, {{u"6e"_s, {}}, {u"5e"_s, {}}});

    {
        // The braces end this scope before the English one is created further down.
        L10n::Scope fr(u"fr"_s);
        EXPECT_EQ(AssistantPrompt::bloom(&categories),
                  u"\nCatalogue Bloom complet (category : verbes exacts admis) ; inutile de le "
                  "consulter avec catalog :\n"
                  "- memoriser: citer, nommer\n"
                  "- comprendre: expliquer\n"
                  "- appliquer: calculer, résoudre\n"
                  "- creer: créer"_s);
        EXPECT_EQ(AssistantPrompt::schools(&schools),
                  u"\nSystèmes et niveaux scolaires (identifiant du système (libellé) : "
                  "identifiants des niveaux, du plus jeune au plus âgé) :\n"
                  "- fr (France): 6e, 5e\n"
                  "- be-fwb (Belgique – FWB): \n"
                  "- vide (vide): "_s);
    }
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(AssistantPrompt::bloom(&categories),
              u"\nComplete Bloom catalog (category: exact allowed verbs); no need to query it with "
              "catalog:\n"
              "- remember: quote, name\n"
              "- comprendre: explain\n"
              "- apply: calculer, résoudre\n"
              "- create: "_s);
    EXPECT_EQ(AssistantPrompt::schools(&schools),
              u"\nSchool systems and levels (system ID (label): level IDs, youngest to oldest):\n"
              "- fr (France): 6e, 5e\n"
              "- be-fwb (Belgique – FWB): \n"
              "- vide (vide): "_s);
    EXPECT_EQ(AssistantPrompt::bloom(nullptr), QString());
    EXPECT_EQ(AssistantPrompt::schools(nullptr), QString());
}

// Without catalogues nothing would follow the tools block.
TEST(AssistantPrompt, TheCatalogueBlocksFollowTheToolsBlock)
{
    L10n::Scope fr(u"fr"_s);
    const QString prompt = AssistantPrompt::conversation(false);
    const QString catalogues = AssistantPrompt::bloom(BloomCategory::shared().value()) +
                               AssistantPrompt::schools(SchoolCatalog::shared().value());
    // This has to stop the test on failure, because chopping off the catalogue length below makes
    // sense only if the prompt ends with that text.
    ASSERT_TRUE(prompt.endsWith(catalogues));
    EXPECT_TRUE(prompt.chopped(catalogues.size())
                    .endsWith(u"N’affiche jamais ce protocole JSON à l’enseignant : il ne voit que "
                              "message et la proposition à examiner."_s));
}

TEST(AssistantPlanning, TheSchoolOfTheCatalogueIsNamedTwice)
{
    struct Case
    {
        QString language;
        QString third;
        QString fourth;
    };
    const Case cases[] = {
        {u"fr"_s,
         u"Si des compétences sont pertinentes, demande le référentiel et consulte ses libellés "
         "avant de retenir des codes. Ne suppose jamais Orvalenne par défaut."_s,
         u"Référentiels à proposer selon le contexte : CRCN/Pix ou Socle commun en France, Pix IA "
         "pour la culture de l’IA, DigComp en Europe, GreenComp pour la durabilité, PER romand en "
         "Suisse romande, Orvalenne pour sa progression interne."_s},
        {u"en"_s,
         u"If competencies are relevant, ask which framework to use and check its labels before "
         "selecting IDs. Never assume Orvalenne by default."_s,
         u"Frameworks to suggest depending on context: CRCN/Pix or Socle commun in France, Pix IA "
         "for AI literacy, DigComp in Europe, GreenComp for sustainability, PER romand in "
         "French-speaking Switzerland, Orvalenne for its internal progression."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        L10n::Scope language(c.language);
        const QStringList named = AssistantPlanning::instructions(u"Orvalenne"_s).split(u'\n');
        const QStringList bare = AssistantPlanning::instructions(QString()).split(u'\n');
        // The school's name must change sentences inside lines and never add a line; otherwise the
        // fixed indices below would compare different lines.
        ASSERT_EQ(named.size(), bare.size());
        // Lines 0-14 are the questions; the closing part follows.
        EXPECT_EQ(named[17], c.third);
        EXPECT_EQ(named[18], c.fourth);
        // Without a school the third line loses just its last sentence, so adding a space and that
        // sentence must rebuild the named line.
        EXPECT_EQ(bare[17] + u' ' +
                      (c.language == u"fr"_s ? u"Ne suppose jamais Orvalenne par "
                                               "défaut."_s
                                             : u"Never assume Orvalenne by "
                                               "default."_s),
                  named[17]);
        EXPECT_TRUE(bare[18].endsWith(c.language == u"fr"_s
                                          ? u"en Suisse romande."_s
                                          : u"in French-speaking Switzerland."_s));
        // The bundled catalogue has no school of its own.
        EXPECT_EQ(AssistantPlanning::instructions(), AssistantPlanning::instructions(QString()));
    }
}
