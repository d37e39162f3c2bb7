/*
 * Checks ExportedFile by writing into a temporary directory and reading the result back, either
 * with a plain QFile or with ExportedFile::read. A write replaces the file already at the path and
 * throws ExportedFileError when it cannot finish, while reading a folder gives empty data instead
 * of an error. Each test makes its own QTemporaryDir, so the tests share nothing on disk.
 */
#include "platform/ExportedFile.h"

#include "model/L10n.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(ExportedFile, WritesOneRegularFileWhateverItsName)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"scenario.docx", "PK\x03\x04 data"}, {"empty.json", QByteArray()}, {"no-extension", "x"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ExportedFile{c.data, u"public.data"_s, u"scenario"_s}.write(path);
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(contents(path), c.data);
    }
    // The loop left nine bytes at this path, so reading back exactly "new" shows that the old
    // contents are replaced, not appended to or partly overwritten.
    const QString existing = dir.filePath(u"scenario.docx"_s);
    ExportedFile{"new", {}, {}}.write(existing);
    EXPECT_EQ(contents(existing), "new");
}

TEST(ExportedFile, FailureToWriteIsReportedAndLeavesTheOldFile)
{
    // Fixes the message language, since the text is compared literally below.
    L10n::Scope en(u"en"_s);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(u"folder"_s);
    try {
        ExportedFile{"bytes", {}, {}}.write(dir.filePath(u"folder"_s));
        FAIL() << "writing over a folder succeeded";
    } catch (const ExportedFileError &e) {
        EXPECT_EQ(e.message(), u"The file “folder” could not be written."_s);
    }
    const ExportedFile bytes{"bytes", {}, {}};
    // A missing parent folder is an error; write does not create it.
    EXPECT_THROW(bytes.write(dir.filePath(u"missing/x.csv"_s)), ExportedFileError);
    EXPECT_TRUE(QFileInfo(dir.filePath(u"folder"_s)).isDir());
}

TEST(ExportedFile, ReadingGivesTheContentsAsAScenario)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"a.json"_s);
    ExportedFile{"{}", {}, {}}.write(path);
    const ExportedFile read = ExportedFile::read(path);
    EXPECT_EQ(read.data, "{}");
    EXPECT_EQ(read.name, u"scenario"_s);
    EXPECT_EQ(read.type, u"application/json"_s);
    const ExportedFile folder = ExportedFile::read(dir.path());
    EXPECT_TRUE(folder.data.isEmpty());
    EXPECT_EQ(folder.name, u"scenario"_s);
    EXPECT_EQ(ExportedFile::writableContentTypes(), QStringList{u"application/octet-stream"_s});
    EXPECT_EQ(ExportedFile::readableContentTypes(), QStringList{u"application/octet-stream"_s});
}
