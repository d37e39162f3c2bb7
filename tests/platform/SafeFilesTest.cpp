#include "platform/SafeFiles.h"

#include "model/L10n.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

class SafeFilesTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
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

TEST_F(SafeFilesTest, MoveToTrashUsesTheUsersTrash)
{
    SafeFiles::writeNew(path(u"Gone.json"_s), "x");
    EXPECT_TRUE(SafeFiles::moveToTrash(path(u"Gone.json"_s)));
    EXPECT_FALSE(QFile::exists(path(u"Gone.json"_s)));
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash/files"_s;
    EXPECT_TRUE(QFile::exists(trash + u"/Gone.json"_s));
}

TEST_F(SafeFilesTest, ReadReportsAMissingFile)
{
    EXPECT_THROW(SafeFiles::read(path(u"missing.json"_s)), FileError);
}

} // namespace
