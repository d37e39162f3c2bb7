/*
 * Checks how a scenario title becomes a file name, how a free or renamed path is picked, what
 * counts as content, and how the chosen folder is remembered. The naming tests call
 * ScenarioFolder's functions directly and use temporary directories where names on disk matter.
 * The fixture tests drive current() through a fake clock and share one QSettings key, which is
 * removed before and after each of them. Where a default title is spelled out in French, an
 * L10n::Scope must be alive during the calls.
 */
#include "model/ScenarioFolder.h"

#include "model/L10n.h"
#include "model/Scenario.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// ASSERT_TRUE returns from this helper only, so the calling test runs on after a failed open. The
// file is closed, and its bytes written out, when QFile goes out of scope.
void touch(const QString &path, const QByteArray &bytes = "{}")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

Scenario scenarioFromJson(const char *json)
{
    return Scenario(JSONValue::parse(QByteArrayView(json)).toObject());
}

class ScenarioFolderCurrent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda reads m_now through this, so TearDown must replace the clock before the
        // fixture is destroyed.
        ScenarioFolder::setClockForTesting([this] { return m_now; });
        // QSettings outlives a test, so a folder left by an earlier run would otherwise be seen
        // here.
        QSettings().remove(QString::fromUtf16(ScenarioFolder::kSettingKey));
    }
    void TearDown() override
    {
        ScenarioFolder::setClockForTesting({});
        QSettings().remove(QString::fromUtf16(ScenarioFolder::kSettingKey));
    }
    // Milliseconds: the cache test steps it by 2000 for two seconds.
    qint64 m_now = 1'000'000;
};

} // namespace

TEST(ScenarioFolderNaming, FileNameFromTitle)
{
    const struct
    {
        QString title;
        QString stem;
    } cases[] = {
        {u"Séance 1/2 : intro"_s, u"Séance 1-2 - intro"_s},
        {u"   "_s, u"Sans titre"_s},
        {u"...Projet"_s, u"Projet"_s},
        {u"a\nb"_s, u"a-b"_s},
        {u"a\r\nb"_s, u"a--b"_s},
        {u"\u00a0Plan\u2003"_s, u"Plan"_s},
        {u"x\u200by\\z"_s, u"x-y-z"_s},
        {QString(79, u'a') + u"  bbb"_s, QString(79, u'a')},
        {u". ."_s, u" ."_s},
    };
    // An empty title falls back to a translated default, so the language must be fixed for "Sans
    // titre" to match.
    L10n::Scope fr(u"fr"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Trimming comes before leading dots are dropped, which is why ". ." keeps its space. In
        // the long case, the cut at 80 characters leaves 79 letters and one space, and that space
        // goes too.
        EXPECT_EQ(ScenarioFolder::fileName(c.title), c.stem);
    }
}

TEST(ScenarioFolderNaming, FileNameKeepsWholeGraphemesWithinLimits)
{
    // 100 "é" written as e + combining accent: 80 user-perceived characters, 160 units.
    QString decomposed;
    for (int i = 0; i < 100; ++i)
        decomposed += u"e\u0301"_s;
    EXPECT_EQ(ScenarioFolder::fileName(decomposed).size(), 160);
    // Four-byte characters reach the byte limit first; the name stays within 255 bytes.
    const QString emoji =
        QString(100, QChar(0xD83D)).replace(QString(QChar(0xD83D)), u"\U0001F600"_s);
    // The 100 emoji take 400 bytes in UTF-8, and even 80 of them would take 320, so the byte limit
    // decides. A remainder of 0 modulo 4 shows that no emoji was cut in half.
    const QString stem = ScenarioFolder::fileName(emoji);
    EXPECT_LE(stem.toUtf8().size(), ScenarioFolder::kMaxStemBytes);
    EXPECT_EQ(stem.toUtf8().size() % 4, 0);
    EXPECT_EQ(ScenarioFolder::fileName(u"   "_s), L10n::tr(u"Sans titre"_s));
}

TEST(ScenarioFolderNaming, AvailableURLTakesTheFirstFreeName)
{
    QTemporaryDir dir;
    touch(dir.filePath(u"Plan.json"_s));
    touch(dir.filePath(u"Plan 2.json"_s));
    EXPECT_EQ(ScenarioFolder::availableURL(u"Plan"_s, dir.path()), dir.filePath(u"Plan 3.json"_s));
    // The third argument is a path whose own name counts as free, so a file can keep its name. The
    // "/./" shows that it need not be spelled the same way.
    EXPECT_EQ(ScenarioFolder::availableURL(u"Plan"_s, dir.path(), dir.path() + u"/./Plan.json"_s),
              dir.filePath(u"Plan.json"_s));
    // A folder of that name is taken too.
    QDir(dir.path()).mkdir(u"Cours.json"_s);
    EXPECT_EQ(ScenarioFolder::availableURL(u"Cours"_s, dir.path()),
              dir.filePath(u"Cours 2.json"_s));
}

TEST(ScenarioFolderNaming, LoneSurrogateNamesTheFileAsTheDiskDoes)
{
    QTemporaryDir dir;
    // The first surrogate is followed by a space and the second ends the string, so neither forms
    // a pair and each becomes U+FFFD.
    const QString title = u"Plan "_s + QChar(0xD800) + u" fin"_s + QChar(0xDFFF);
    const QString stem = ScenarioFolder::fileName(title);
    EXPECT_EQ(stem, u"Plan \uFFFD fin\uFFFD"_s);
    const QString path = ScenarioFolder::availableURL(stem, dir.path());
    touch(path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{stem + u".json"_s});
    // A pair stays a pair.
    EXPECT_EQ(ScenarioFolder::fileName(u"a\U0001F600b"_s), u"a\U0001F600b"_s);
}

TEST(ScenarioFolderNaming, RenamedURLOnlyForAutomaticNames)
{
    QTemporaryDir dir;
    const auto path = [&](const QString &name) { return dir.filePath(name); };
    touch(path(u"Sans titre 2.json"_s));
    touch(path(u"Mon plan.json"_s));
    L10n::Scope fr(u"fr"_s);
    // The arguments are the current path, the old title and the new title. A name is automatic
    // when it comes from the old title, with or without a number; an empty old title stands for
    // the default one.
    EXPECT_EQ(ScenarioFolder::renamedURL(path(u"Sans titre 2.json"_s), u""_s, u"Chimie"_s),
              path(u"Chimie.json"_s));
    touch(path(u"Chimie.json"_s));
    EXPECT_EQ(ScenarioFolder::renamedURL(path(u"Sans titre 2.json"_s), u""_s, u"Chimie"_s),
              path(u"Chimie 2.json"_s));
    EXPECT_EQ(ScenarioFolder::renamedURL(path(u"Mon plan.json"_s), u"Autre"_s, u"Chimie"_s),
              std::nullopt);
    EXPECT_EQ(ScenarioFolder::renamedURL(path(u"Mon plan.json"_s), u"Mon plan"_s, u"Chimie"_s),
              path(u"Chimie 2.json"_s));
    // No new path is given when the title stays the same, even if the file carries a number, as
    // "Cours 2" does. "Untitled" is recognised under French too, and the extension may be in
    // either case.
    EXPECT_EQ(ScenarioFolder::renamedURL(path(u"Untitled.json"_s), u""_s, u""_s), std::nullopt);
    EXPECT_EQ(ScenarioFolder::renamedURL(path(u"Cours.json"_s), u"Cours"_s, u"Cours"_s),
              std::nullopt);
    EXPECT_EQ(ScenarioFolder::renamedURL(path(u"Cours 2.json"_s), u"Cours"_s, u"Cours"_s),
              std::nullopt);
    EXPECT_EQ(ScenarioFolder::renamedURL(path(u"Untitled.JSON"_s), u""_s, u"Bio"_s),
              path(u"Bio.json"_s));
    EXPECT_EQ(ScenarioFolder::renamedURL(path(u"Untitled.md"_s), u""_s, u"Bio"_s), std::nullopt);
}

TEST(ScenarioFolderContent, HasContentAndMarkers)
{
    L10n::Scope fr(u"fr"_s);
    // One session is enough, even an empty one. Without sessions, a default title in either
    // language is no content once trimmed, but "Sans titre 2" is.
    EXPECT_TRUE(ScenarioFolder::hasContent(scenarioFromJson(R"({"sessions":[{}]})")));
    EXPECT_FALSE(
        ScenarioFolder::hasContent(scenarioFromJson(R"({"meta":{"name":"  Sans titre  "}})")));
    EXPECT_FALSE(ScenarioFolder::hasContent(
        scenarioFromJson(R"({"meta":{"name":"Untitled"},"sessions":[]})")));
    EXPECT_TRUE(
        ScenarioFolder::hasContent(scenarioFromJson(R"({"meta":{"name":"Sans titre 2"}})")));

    // The markers must be the boolean true and the exact lowercase "assistant". Both are removed
    // from the fields even when their value is refused.
    Scenario s = scenarioFromJson(R"({"_lumetraUpload":"true","_lumetraStart":"Assistant"})");
    EXPECT_FALSE(ScenarioFolder::extractPendingUpload(s));
    EXPECT_FALSE(ScenarioFolder::extractAssistantStart(s));
    EXPECT_TRUE(s.fields.isEmpty());
    Scenario t = scenarioFromJson(R"({"_lumetraUpload":true,"_lumetraStart":"assistant"})");
    EXPECT_TRUE(ScenarioFolder::extractPendingUpload(t));
    EXPECT_TRUE(ScenarioFolder::extractAssistantStart(t));
    EXPECT_TRUE(t.fields.isEmpty());
}

TEST_F(ScenarioFolderCurrent, NoSettingMeansNoFolder)
{
    EXPECT_EQ(ScenarioFolder::current(), std::nullopt);
}

TEST_F(ScenarioFolderCurrent, AnswersAreCachedForTwoSeconds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"folder"_s);
    // A plain file stands where the folder should be, so the first answer is negative and gets
    // cached at 1,000,000.
    touch(path);
    QSettings().setValue(QString::fromUtf16(ScenarioFolder::kSettingKey), path);
    EXPECT_EQ(ScenarioFolder::current(), std::nullopt);
    QFile::remove(path);
    QDir().mkdir(path);
    m_now += 1999;
    EXPECT_EQ(ScenarioFolder::current(), std::nullopt) << "a negative answer is remembered";
    // Exactly 2000 after the first answer the path is looked at again, and the directory made
    // meanwhile is found. That positive answer then outlives the directory's removal in the same
    // way.
    m_now += 1;
    EXPECT_EQ(ScenarioFolder::current(), path);
    QDir(path).removeRecursively();
    EXPECT_EQ(ScenarioFolder::current(), path);
    m_now += 2000;
    EXPECT_EQ(ScenarioFolder::current(), std::nullopt);

    // The clock has not moved since the last negative answer, so remember() must replace the
    // cached value as well as the setting.
    ScenarioFolder::remember(dir.path());
    EXPECT_EQ(ScenarioFolder::current(), dir.path());
    EXPECT_EQ(QSettings().value(QString::fromUtf16(ScenarioFolder::kSettingKey)).toString(),
              dir.path());
}
