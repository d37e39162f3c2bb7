/*
 * Exercises the file operations of SafeFiles on real files in a temporary folder: creating,
 * replacing, moving, trashing and reading. Failures are expected as a FileError, and several tests
 * then look at the disk as well, since files already there must keep their content and no partial
 * file may stay. Some tests change state of the whole process, namely the umask, the file size
 * limit and a signal handler, and put it back before they end. Where the wording of a message
 * matters, an L10n::Scope first fixes its language.
 */
#include "platform/SafeFiles.h"

#include "model/L10n.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// GoogleTest builds a new fixture for each test, so m_dir starts empty; the tests that count files
// rely on that.
class SafeFilesTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The marker for a file that cannot be opened keeps it apart from an empty one.
    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir m_dir;
};

TEST_F(SafeFilesTest, WriteNewCreatesOnceAndNeverOverwrites)
{
    SafeFiles::writeNew(path(u"Plan.json"_s), "first");
    EXPECT_EQ(contents(path(u"Plan.json"_s)), "first");
    L10n::Scope en(u"en"_s);
    try {
        SafeFiles::writeNew(path(u"Plan.json"_s), "second");
        FAIL() << "an existing file was overwritten";
    } catch (const FileError &error) {
        EXPECT_EQ(error.message(), u"A file named “Plan.json” already exists."_s);
    }
    EXPECT_EQ(contents(path(u"Plan.json"_s)), "first");
}

TEST_F(SafeFilesTest, WriteNewIntoMissingFolderFails)
{
    EXPECT_THROW(SafeFiles::writeNew(path(u"no/such/Plan.json"_s), "x"), FileError);
}

TEST_F(SafeFilesTest, MoveNoReplaceMovesToAFreeName)
{
    SafeFiles::writeNew(path(u"A.json"_s), "a");
    SafeFiles::moveNoReplace(path(u"A.json"_s), path(u"ABC.json"_s));
    EXPECT_FALSE(QFile::exists(path(u"A.json"_s)));
    EXPECT_EQ(contents(path(u"ABC.json"_s)), "a");
}

TEST_F(SafeFilesTest, MoveNoReplaceKeepsBothFilesWhenTheTargetExists)
{
    SafeFiles::writeNew(path(u"A.json"_s), "a");
    SafeFiles::writeNew(path(u"B.json"_s), "b");
    EXPECT_THROW(SafeFiles::moveNoReplace(path(u"A.json"_s), path(u"B.json"_s)), FileError);
    EXPECT_EQ(contents(path(u"A.json"_s)), "a");
    EXPECT_EQ(contents(path(u"B.json"_s)), "b");
}

TEST_F(SafeFilesTest, WriteReplacingSwapsTheContent)
{
    SafeFiles::writeNew(path(u"A.json"_s), "old");
    SafeFiles::writeReplacing(path(u"A.json"_s), "new");
    EXPECT_EQ(contents(path(u"A.json"_s)), "new");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(SafeFilesTest, WriteReplacingThroughALinkReplacesTheLinkedFile)
{
    SafeFiles::writeNew(path(u"Real.json"_s), "old");
    ASSERT_TRUE(QFile::link(path(u"Real.json"_s), path(u"Link.json"_s)));
    SafeFiles::writeReplacing(path(u"Link.json"_s), "new");
    // Had the link itself been replaced, it would now be a plain file and Real.json would still
    // hold the old text.
    EXPECT_TRUE(QFileInfo(path(u"Link.json"_s)).isSymLink());
    EXPECT_EQ(contents(path(u"Real.json"_s)), "new");
}

// A replaced file keeps its own mode; a file that did not exist follows the umask, as a file
// made by writeNew does.
TEST_F(SafeFilesTest, WriteReplacingKeepsTheModeOrFollowsTheUmask)
{
    // A new file gets 0666 without the umask bits: with 027 that is 0640. An existing mode wins
    // over the umask, so 0644 survives under 077.
    const struct
    {
        mode_t umask;
        int existing; // -1: no file before
        mode_t expected;
    } cases[] = {
        {022, -1, 0644},   {077, -1, 0600},   {027, -1, 0640},
        {022, 0600, 0600}, {077, 0644, 0644}, {022, 0755, 0755},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(index);
        const QString file = path(u"Mode"_s + QString::number(index++) + u".json"_s);
        const QByteArray name = QFile::encodeName(file);
        if (c.existing >= 0) {
            SafeFiles::writeNew(file, "old");
            ASSERT_EQ(::chmod(name.constData(), mode_t(c.existing)), 0);
        }
        // The umask belongs to the whole process, so it is changed only around the call.
        const mode_t previous = ::umask(c.umask);
        SafeFiles::writeReplacing(file, "new");
        ::umask(previous);
        struct stat written;
        ASSERT_EQ(::stat(name.constData(), &written), 0);
        // The mask drops the file type bits that st_mode also holds.
        EXPECT_EQ(written.st_mode & 07777, c.expected);
        EXPECT_EQ(contents(file), "new");
    }
    // index now equals the number of cases, so a leftover temporary file, even a hidden one, would
    // break the count.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), index);
}

TEST_F(SafeFilesTest, MoveToTrashUsesTheUsersTrash)
{
    SafeFiles::writeNew(path(u"Gone.json"_s), "x");
    EXPECT_TRUE(SafeFiles::moveToTrash(path(u"Gone.json"_s)));
    EXPECT_FALSE(QFile::exists(path(u"Gone.json"_s)));
    // The home trash of the freedesktop layout keeps the moved files in Trash/files.
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/files"_s;
    EXPECT_TRUE(QFile::exists(trash + u"/Gone.json"_s));
}

TEST_F(SafeFilesTest, ReadReportsAMissingFile)
{
    EXPECT_THROW(SafeFiles::read(path(u"missing.json"_s)), FileError);
}

// A process killed in the middle of writing a new file leaves either nothing or the whole file
// under its name, never a torn one.
TEST_F(SafeFilesTest, WriteNewKilledMidWriteLeavesNoTornFile)
{
    const QByteArray bytes(48 << 20, 'x');
    int torn = 0;
    // The kill comes after about 1 ms in the first round and 28.5 ms in the last, in steps of 2.5
    // ms, so that it can land at different points of writing the 48 MiB.
    for (int round = 0; round < 12; ++round) {
        const QString target = path(u"Kill%1.json"_s.arg(round));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child ends only through _exit or the kill, so it never goes on with the parent's
        // tests or runs its exit handlers.
        if (child == 0) {
            try {
                SafeFiles::writeNew(target, bytes);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        ::usleep(useconds_t(1000 + round * 2500));
        ::kill(child, SIGKILL);
        // Until waitpid collects it, the child keeps its pid, so the kill cannot hit another
        // process even if the write had finished. The file is looked at only once the child is
        // gone.
        int status = 0;
        ::waitpid(child, &status, 0);
        const QFileInfo info(target);
        if (info.exists() && info.size() != bytes.size())
            ++torn;
    }
    EXPECT_EQ(torn, 0);
}

// The system's reason reaches the message, in the interface language.
TEST_F(SafeFilesTest, WriteFailuresKeepTheSystemsReason)
{
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, which lets an unprivileged process raise
    // the soft one again.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. With the signal ignored, a write beyond the limit fails
    // with EFBIG instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QByteArray bytes(64 * 1024, 'x');
    const struct
    {
        const char *language;
        QString reason;
    } cases[] = {{"fr", u"Le fichier est trop volumineux."_s}, {"en", u"The file is too large."_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        L10n::Scope language(QString::fromLatin1(c.language));
        const QString target = path(u"Big-%1.json"_s.arg(QString::fromLatin1(c.language)));
        for (const bool replacing : {false, true}) {
            try {
                if (replacing)
                    SafeFiles::writeReplacing(target, bytes);
                else
                    SafeFiles::writeNew(target, bytes);
                // ADD_FAILURE does not return from the test as FAIL would, so the limit and the
                // signal handler are still restored below.
                ADD_FAILURE() << "written beyond the size limit";
            } catch (const FileError &error) {
                EXPECT_TRUE(error.message().endsWith(u" "_s + c.reason))
                    << error.message().toStdString();
                EXPECT_TRUE(error.message().contains(QDir::toNativeSeparators(target)));
            }
            EXPECT_FALSE(QFile::exists(target));
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    // Nothing of the failed writes stays behind, hidden or not.
    EXPECT_TRUE(
        QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SafeFilesTest, WriteNewIntoAMissingFolderSaysSo)
{
    L10n::Scope en(u"en"_s);
    try {
        SafeFiles::writeNew(path(u"no/Plan.json"_s), "x");
        FAIL() << "written into a missing folder";
    } catch (const FileError &error) {
        EXPECT_TRUE(error.message().endsWith(u": The folder does not exist."_s))
            << error.message().toStdString();
    }
}

} // namespace
