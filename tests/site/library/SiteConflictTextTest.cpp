// One side of a conflict as text: only what differs, and never more than a sheet can show.
#include "site/library/SiteConflictText.h"

#include "support/site/sync/EngineFixture.h"

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

TEST(SiteConflictText, ShowsTheRootEntriesThatDifferAndStaysBounded)
{
    const Scenario base = scenarioWith({{u"name"_s, u"Séance"_s}});
    Scenario huge = base;
    // Several megabytes of text in one field, cut inside a two-byte character.
    huge.fields.insert(u"notes"_s, QString(3'000'000, QChar(u'é')));

    const QString text = SiteConflictText::differing(huge, base);
    EXPECT_TRUE(text.startsWith(u"{\n  \"notes\": \"éé"_s));
    EXPECT_FALSE(text.contains(u"sessions"_s));
    EXPECT_LE(text.toUtf8().size(), SiteConflictText::maxBytes + 8);
    EXPECT_TRUE(text.endsWith(u"é\n…"_s));
    EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter)));

    EXPECT_EQ(SiteConflictText::differing(base, huge), QString());
    EXPECT_EQ(
        SiteConflictText::differing(withMeta(base, u"a"_s, u"x"_s), base),
        QString::fromUtf8(
            JSONValue(JSONObject{{u"meta"_s, withMeta(base, u"a"_s, u"x"_s).meta()}}).toJson()));
}

} // namespace
