#include "assistant/engine/AssistantPrompt.h"

#include "assistant/engine/AssistantPlanning.h"
#include "model/L10n.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QString prompt(const QString &name)
{
    return QString::fromUtf8(test::fixture(u"assistant/prompts/"_s + name));
}

} // namespace

TEST(AssistantPrompt, ConversationAndDraftingPromptsInBothLanguages)
{
    struct Case
    {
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
        const auto block = [&](const QString &kept) -> QString {
            return u"\n\n"_s + open + u'\n' + kept + u'\n' + close;
        };

        EXPECT_EQ(AssistantPrompt::profile(u"  \n\t\n "_s), QString());
        EXPECT_EQ(AssistantPrompt::profile(QString()), QString());
        EXPECT_EQ(AssistantPrompt::profile(u"\n\n  Lycée, SVT\nSeconde  \n\n"_s),
                  block(u"Lycée, SVT\nSeconde"_s));

        // Cut at 4000 user-perceived characters: an accent written as a combining mark stays
        // with its letter.
        const QString accented = u"e\u0301"_s;
        const QString exact = accented.repeated(AssistantPrompt::maxProfileCharacters);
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
        EXPECT_EQ(AssistantPlanning::welcome(u" \n\t"_s), without);
        EXPECT_EQ(AssistantPlanning::welcome(u"Professeur de SVT"_s), with);
    }
}
