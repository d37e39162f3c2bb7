/*
 * Runs LocalFolderScanner on real files in a temporary folder and checks the list it builds. The
 * fixture gives the scanner a callback that reads m_folder, so a test changes folder by assigning
 * that member and reloading. Scans finish asynchronously: scanToEnd() starts one and runs the
 * event loop until scanningChanged arrives. Modification times are set by hand, because they
 * decide both the order of the list and, in these tests, which files look changed.
 */
#include "library/LocalFolderScanner.h"

#include "model/L10n.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

void write(const QString &path, const QByteArray &bytes, const QDateTime &modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // Closing flushes the buffered bytes before the time is set; a later flush would stamp the
    // file with the current time. The file must be open for setFileTime(), and ReadWrite opens it
    // without emptying it.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// The name goes into the JSON unescaped, so it must hold no quote or backslash. extra must bring
// its own leading comma.
QByteArray scenario(const QByteArray &name, const QByteArray &extra = {})
{
    return "{\"meta\": {\"name\": \"" + name + "\"}, \"sessions\": []" + extra + "}";
}

class ScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callback captures this and reads m_folder when called, so assigning the folder
        // afterwards is enough. m_scanner is declared after m_folder and is therefore destroyed
        // before it.
        m_scanner.setFolderSource([this] { return m_folder; });
        m_folder = m_dir.path();
    }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    void scanToEnd()
    {
        // The spy must exist before reload() so that no signal is missed. wait() counts only
        // signals that arrive once it runs, so a reload that finishes at once would time out here.
        QSignalSpy done(&m_scanner, &LocalFolderScanner::scanningChanged);
        m_scanner.reload();
        ASSERT_TRUE(done.wait(5000));
        ASSERT_FALSE(m_scanner.isScanning());
    }
    QStringList titles() const
    {
        QStringList list;
        for (const LocalScenarioFile &f : m_scanner.files())
            list.append(f.title);
        return list;
    }

    QTemporaryDir m_dir;
    std::optional<QString> m_folder;
    LocalFolderScanner m_scanner;
    const QDateTime m_t0 = QDateTime(QDate(2025, 5, 1), QTime(9, 0), QTimeZone::utc());
};

} // namespace

TEST_F(ScannerTest, ListsScenarioFilesNewestFirstAndUnreadableOnesAsSuch)
{
    const QByteArray identity =
        ", \"_lumetraMac\": {\"id\": \"0F8FAD5B-D9CB-469F-A165-70867728950E\", "
        "\"accountKey\": \"acct\"}";
    // The dates give the expected order: the array at +4 days, the cut-off JSON at +3, then +2, +1
    // and 0. Readable files take their title from meta.name, unreadable ones from the file name,
    // and an empty name becomes "Sans titre". The hidden file, the .txt and the directory are
    // skipped, while the .JSON suffix is accepted.
    write(file(u"Ancien.json"_s), scenario("Séquence ancienne"), m_t0);
    write(file(u"Lié.JSON"_s), scenario("Lié", identity), m_t0.addDays(2));
    write(file(u"Sans nom.json"_s), scenario(""), m_t0.addDays(1));
    write(file(u"Cassé.json"_s), "{\"meta\": ", m_t0.addDays(3));
    write(file(u"Pas un scénario.json"_s), "[1, 2]", m_t0.addDays(4));
    write(file(u".cache.json"_s), scenario("caché"), m_t0);
    write(file(u"notes.txt"_s), scenario("texte"), m_t0);
    QDir(m_dir.path()).mkdir(u"dossier.json"_s);

    scanToEnd();
    EXPECT_EQ(titles(), (QStringList{u"Pas un scénario"_s, u"Cassé"_s, u"Lié"_s, u"Sans titre"_s,
                                     u"Séquence ancienne"_s}));
    const QList<LocalScenarioFile> &files = m_scanner.files();
    EXPECT_TRUE(files.at(0).problem.has_value());
    EXPECT_TRUE(files.at(1).problem.has_value());
    EXPECT_FALSE(files.at(2).problem.has_value());
    ASSERT_TRUE(files.at(2).identity.has_value());
    EXPECT_EQ(files.at(2).identity->accountKey, u"acct"_s);
    EXPECT_EQ(files.at(2).url, file(u"Lié.JSON"_s));
    EXPECT_EQ(files.at(2).modified, m_t0.addDays(2));
    EXPECT_FALSE(files.at(3).identity.has_value());
    // The two files with a problem were read as well, so they count.
    EXPECT_EQ(m_scanner.lastReadCount(), 5);
}

TEST_F(ScannerTest, AFileOverTheDocumentLimitIsListedUnread)
{
    write(file(u"Énorme.json"_s), scenario("Énorme"), m_t0);
    QFile big(file(u"Énorme.json"_s));
    // One byte over twenty million.
    ASSERT_TRUE(big.resize(20'000'001));
    write(file(u"Juste.json"_s), scenario("Juste"), m_t0.addDays(1));
    scanToEnd();
    ASSERT_EQ(m_scanner.files().size(), 2);
    // Growing the file made it the newest.
    EXPECT_EQ(m_scanner.files().at(0).title, u"Énorme"_s);
    EXPECT_EQ(m_scanner.files().at(0).problem, u"Le document dépasse 20 Mo."_s);
    EXPECT_EQ(m_scanner.files().at(1).title, u"Juste"_s);
    EXPECT_EQ(m_scanner.files().at(1).problem, std::nullopt);
}

TEST_F(ScannerTest, RescansReadOnlyChangedFiles)
{
    write(file(u"a.json"_s), scenario("A"), m_t0);
    write(file(u"b.json"_s), scenario("B"), m_t0.addDays(1));
    scanToEnd();
    EXPECT_EQ(titles(), (QStringList{u"B"_s, u"A"_s}));

    // Created after the first scan, so it counts only what the rescans publish.
    QSignalSpy changed(&m_scanner, &LocalFolderScanner::filesChanged);
    scanToEnd();
    EXPECT_EQ(m_scanner.lastReadCount(), 0);
    EXPECT_EQ(changed.size(), 0);

    // One file rewritten and one removed cost a single read and a single filesChanged.
    write(file(u"a.json"_s), scenario("A renommé"), m_t0.addDays(2));
    QFile::remove(file(u"b.json"_s));
    scanToEnd();
    EXPECT_EQ(m_scanner.lastReadCount(), 1);
    EXPECT_EQ(titles(), QStringList{u"A renommé"_s});
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(ScannerTest, NoFolderEmptiesTheListAndAFailedScanKeepsIt)
{
    write(file(u"a.json"_s), scenario("A"), m_t0);
    scanToEnd();
    ASSERT_EQ(m_scanner.files().size(), 1);

    // A folder that doesn't exist makes the scan fail, and the earlier list stays.
    m_folder = m_dir.filePath(u"disparu"_s);
    scanToEnd();
    EXPECT_EQ(titles(), QStringList{u"A"_s});

    m_folder.reset();
    QSignalSpy changed(&m_scanner, &LocalFolderScanner::filesChanged);
    // Called directly, since with no folder the list empties before reload() returns and no later
    // signal is awaited.
    m_scanner.reload();
    EXPECT_FALSE(m_scanner.isScanning());
    EXPECT_TRUE(m_scanner.files().isEmpty());
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(ScannerTest, ANewReloadDropsTheRunningScan)
{
    // Gives the first scan plenty to do. No event loop runs between the two reloads, so its result
    // can't be delivered before the second one starts.
    for (int i = 0; i < 200; ++i)
        write(file(u"f%1.json"_s.arg(i)), scenario("F" + QByteArray::number(i)), m_t0.addSecs(i));
    QTemporaryDir other;
    write(other.filePath(u"seul.json"_s), scenario("Seul"), m_t0);
    m_scanner.reload();
    m_folder = other.path();
    scanToEnd();
    EXPECT_EQ(titles(), QStringList{u"Seul"_s});
    // The first scan's late result never replaces the second one's.
    QTest::qWait(200);
    EXPECT_EQ(titles(), QStringList{u"Seul"_s});
}

TEST_F(ScannerTest, TitlesFollowTheInterfaceLanguage)
{
    write(file(u"a.json"_s), scenario(""), m_t0);
    // Must stay alive during the scan, where the title for an empty name is chosen. Without an
    // English table the test checks no title.
    L10n::Scope english(u"en"_s);
    scanToEnd();
    if (L10n::hasEnglishTable()) {
        EXPECT_EQ(titles(), QStringList{u"Untitled"_s});
    }
}
