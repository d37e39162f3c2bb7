/*
 * Checks the ZIP writer, both the plain `archive()` and the compressing `deflated()`, from several
 * independent sides. The layout tests read header fields at fixed offsets with `le16` and `le32`,
 * and a golden file pins the exact bytes. Other tests write the archive to a temporary file and
 * have `unzip` and Python read it, or pass it to the application's own `ImportZip`. Tests that
 * need an outside program are skipped if the first one they call is not installed.
 */
#include "formats/StoredZip.h"

#include "formats/ImportZip.h"
#include "model/JSONValue.h"
#include "model/ScenarioError.h"
#include "support/export/ExportPeers.h"
#include "support/export/GoldenFile.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Reads a little-endian field: the bytes 50 4B 03 04 give 0x04034B50. Each byte goes through
// `quint8` first, because a signed `char` of 0x80 or more would extend its sign and overwrite the
// higher bytes. The caller must make sure that four bytes are there.
quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}

// Two-byte counterpart of `le32`: 00 08 gives 0x0800.
quint16 le16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

// The bitwise definition, to check the library routine against.
quint32 referenceCrc(QByteArrayView bytes)
{
    // Starting with all bits set and inverting at the end gives 0 for empty input, as the first
    // check below expects.
    quint32 c = 0xFFFFFFFF;
    for (char ch : bytes) {
        // The byte enters at the low end and is shifted out to the right, one bit per step; the
        // constant is mixed in whenever the bit leaving is 1.
        c ^= quint8(ch);
        for (int i = 0; i < 8; ++i)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320 : c >> 1;
    }
    return c ^ 0xFFFFFFFF;
}

// Tests address these entries by index, so their order matters. They cover a name with brackets, a
// name and text outside ASCII, and an entry with no content.
const QList<StoredZip::Entry> sampleEntries = {
    {u"[Content_Types].xml"_s, u"<?xml version=\"1.0\"?><Types/>"_s},
    {u"dossier/é.xml"_s, u"« texte » accentué\n"_s},
    {u"vide.txt"_s, QString()},
};

} // namespace

TEST(StoredZip, Crc32MatchesTheStandardCheckValues)
{
    EXPECT_EQ(StoredZip::crc32(QByteArrayView()), 0u);
    EXPECT_EQ(StoredZip::crc32("123456789"), 0xCBF43926u);
    // A slice counts only its own bytes.
    const QByteArray buffer = "xx123456789yy";
    EXPECT_EQ(StoredZip::crc32(QByteArrayView(buffer).sliced(2, 9)), 0xCBF43926u);
    // A longer input than the check string, with byte values above 0x7F as well (i = 4 gives 148),
    // so a sign error in either routine would show.
    QByteArray varied;
    for (int i = 0; i < 1000; ++i)
        varied.append(char((i * 37) ^ (i >> 3)));
    EXPECT_EQ(StoredZip::crc32(varied), referenceCrc(varied));
}

TEST(StoredZip, OneEntryLayout)
{
    const QByteArray zip = StoredZip::archive({{u"a"_s, u"x"_s}});
    // 30 bytes of local header, 1 of name and 1 of text make 32; the central record adds 46 + 1,
    // the end record 22: 101 in all. The offsets below rely on this size, hence the ASSERT.
    ASSERT_EQ(zip.size(), 101);
    EXPECT_EQ(le32(zip, 0), 0x04034B50u);
    EXPECT_EQ(le16(zip, 4), 20);
    // Bit 11 marks the name as UTF-8. The 0 that follows is the method for uncompressed data.
    EXPECT_EQ(le16(zip, 6), 0x0800);
    EXPECT_EQ(le16(zip, 8), 0);
    // Time 0 and date 0x0021, that is day 1 + month 1 × 32 with year 0, meaning 1 January 1980. A
    // fixed stamp keeps the output identical from run to run. The length is given explicitly
    // because the literal contains zero bytes.
    EXPECT_EQ(zip.mid(10, 4), QByteArray("\x00\x00\x21\x00", 4));
    EXPECT_EQ(le32(zip, 14), StoredZip::crc32("x"));
    EXPECT_EQ(le32(zip, 18), 1u);
    EXPECT_EQ(le32(zip, 22), 1u);
    EXPECT_EQ(le16(zip, 26), 1);
    EXPECT_EQ(le16(zip, 28), 0);
    EXPECT_EQ(zip.mid(30, 2), "ax");

    // The central record repeats the local header's values, shifted by the extra "made by" field
    // at offset 4. Offset 42 points back to the local header, here at 0.
    EXPECT_EQ(le32(zip, 32), 0x02014B50u);
    EXPECT_EQ(le16(zip, 32 + 4), 20);
    EXPECT_EQ(le16(zip, 32 + 6), 20);
    EXPECT_EQ(le16(zip, 32 + 8), 0x0800);
    EXPECT_EQ(le16(zip, 32 + 14), 33);
    EXPECT_EQ(le32(zip, 32 + 16), StoredZip::crc32("x"));
    EXPECT_EQ(le32(zip, 32 + 42), 0u);
    EXPECT_EQ(zip.mid(32 + 46, 1), "a");

    // The end record is 22 bytes long as long as it has no comment, which the last check confirms.
    // It gives the entry count twice, then the size of the directory (46 + 1 = 47) and its start
    // (32).
    const qsizetype end = zip.size() - 22;
    EXPECT_EQ(le32(zip, end), 0x06054B50u);
    EXPECT_EQ(le16(zip, end + 8), 1);
    EXPECT_EQ(le16(zip, end + 10), 1);
    EXPECT_EQ(le32(zip, end + 12), 47u);
    EXPECT_EQ(le32(zip, end + 16), 32u);
    EXPECT_EQ(le16(zip, end + 20), 0);
}

TEST(StoredZip, EntriesFollowEachOtherWithTheirOwnHeaders)
{
    const QByteArray zip = StoredZip::archive(sampleEntries);
    const QByteArray firstName = sampleEntries[0].first.toUtf8();
    const QByteArray firstText = sampleEntries[0].second.toUtf8();
    // Sizes are taken after conversion to UTF-8, as stored: 30 + 19 + 29 puts the second header at
    // 78.
    const qsizetype second = 30 + firstName.size() + firstText.size();
    EXPECT_EQ(le32(zip, second), 0x04034B50u);
    // The non-ASCII name is stored as its UTF-8 bytes, flag 11 set.
    EXPECT_EQ(le16(zip, second + 6), 0x0800);
    EXPECT_EQ(le16(zip, second + 26), u"dossier/é.xml"_s.toUtf8().size());

    const qsizetype end = zip.size() - 22;
    const qsizetype central = le32(zip, end + 16);
    EXPECT_EQ(le16(zip, end + 10), 3);
    // The directory must end exactly where the end record begins, with no gap.
    EXPECT_EQ(central + qsizetype(le32(zip, end + 12)), end);
    qsizetype at = central;
    QList<quint32> offsets;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(le32(zip, at), 0x02014B50u);
        offsets.append(le32(zip, at + 42));
        // The step to the next record counts only the fixed part and the name. It holds because
        // these records have no extra field or comment; if one were added, the signature check on
        // the following record would fail.
        at += 46 + le16(zip, at + 28);
    }
    EXPECT_EQ(offsets[1], quint32(second));
    // The empty entry has CRC 0 and sizes 0.
    const qsizetype third = offsets[2];
    EXPECT_EQ(le32(zip, third + 14), 0u);
    EXPECT_EQ(le32(zip, third + 18), 0u);
    EXPECT_EQ(le32(zip, third + 22), 0u);
}

TEST(StoredZip, EmptyListIsTheEndRecordAlone)
{
    const QByteArray zip = StoredZip::archive({});
    ASSERT_EQ(zip.size(), 22);
    EXPECT_EQ(le32(zip, 0), 0x06054B50u);
    // All counts, sizes and offsets after the signature are zero.
    EXPECT_EQ(zip.mid(4), QByteArray(18, '\0'));
}

TEST(StoredZip, MatchesGoldenArchive)
{
    EXPECT_TRUE(test::matchesGolden(u"stored.zip"_s, StoredZip::archive(sampleEntries)));
}

TEST(StoredZip, UnzipTestsAndExtractsEveryEntry)
{
    const QString path = test::writeTemporary(u"stored.zip"_s, StoredZip::archive(sampleEntries));
    ASSERT_FALSE(path.isEmpty());
    const auto tested = test::runPeer(u"unzip"_s, {u"-t"_s, path});
    if (!tested)
        GTEST_SKIP() << "unzip is not installed";
    EXPECT_EQ(tested->exitCode, 0) << tested->output.toStdString();
    // `-t` unpacks each entry in memory and compares its checksum, without writing files.
    EXPECT_TRUE(tested->output.contains("No errors detected")) << tested->output.toStdString();
    for (const auto &[name, text] : sampleEntries) {
        // Debian's unzip reads names of DOS-made archives as code page 437 whatever flag 11
        // says; Python's reader below checks the UTF-8 names.
        if (name.toUtf8() != name.toLatin1())
            continue;
        SCOPED_TRACE(name.toStdString());
        // unzip takes wildcards; "[[]" is a literal bracket.
        QString pattern = name;
        // Turns `[Content_Types].xml` into `[[]Content_Types].xml`; left alone, the brackets would
        // match a single character from the set.
        pattern.replace(u"["_s, u"[[]"_s);
        const auto extracted = test::runPeer(u"unzip"_s, {u"-p"_s, path, pattern});
        ASSERT_TRUE(extracted);
        EXPECT_EQ(extracted->exitCode, 0);
        // `-p` prints the bare content without any file names, so the output can be compared byte
        // for byte.
        EXPECT_EQ(extracted->output, text.toUtf8());
    }
}

TEST(StoredZip, PythonReadsNamesAndTextsBack)
{
    const QString path = test::writeTemporary(u"names.zip"_s, StoredZip::archive(sampleEntries));
    // `testzip()` returns None when every checksum is right. `json.dumps` escapes characters
    // outside ASCII, so the result does not depend on the console encoding of the Python process.
    // `infolist()` follows the central directory, which lets the loop below compare by index.
    const auto run = test::runPeer(
        u"python3"_s,
        {u"-c"_s,
         u"import sys, zipfile, json\n"
         u"z = zipfile.ZipFile(sys.argv[1])\n"
         u"assert z.testzip() is None\n"
         u"print(json.dumps([[i.filename, z.read(i).decode('utf-8')] for i in z.infolist()]))"_s,
         path});
    if (!run)
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(run->exitCode, 0) << run->errors.toStdString();
    const JSONValue read = JSONValue::parse(run->output);
    ASSERT_TRUE(read.isArray());
    ASSERT_EQ(read.array()->size(), sampleEntries.size());
    for (qsizetype i = 0; i < sampleEntries.size(); ++i) {
        const JSONArray pair = read.array()->at(i).toArray();
        EXPECT_EQ(pair.at(0).toString(), sampleEntries[i].first);
        EXPECT_EQ(pair.at(1).toString(), sampleEntries[i].second);
    }
}

TEST(StoredZip, RefusesWhatTheFormatCannotHold)
{
    // One byte per character, so the first call sits exactly on the limit and the second is one
    // byte over.
    const QString longestName(int(StoredZip::maxNameBytes), u'n');
    EXPECT_NO_THROW(StoredZip::archive({{longestName, u"x"_s}}));
    EXPECT_THROW(StoredZip::archive({{longestName + u'n', u"x"_s}}), ScenarioError);
    // The limit counts UTF-8 bytes, not characters.
    EXPECT_THROW(StoredZip::archive({{QString(int(StoredZip::maxNameBytes) / 2 + 1, u'é'), {}}}),
                 ScenarioError);

    // Every entry has the same name, so this also shows that duplicates are accepted. The largest
    // count fills the 16-bit field with 0xFFFF; one more must be refused, not wrapped around to 0.
    QList<StoredZip::Entry> many(qsizetype(StoredZip::maxEntries), {u"e"_s, QString()});
    const QByteArray full = StoredZip::archive(many);
    EXPECT_EQ(le16(full, full.size() - 22 + 10), 0xFFFF);
    many.append({u"e"_s, QString()});
    EXPECT_THROW(StoredZip::archive(many), ScenarioError);
}

TEST(StoredZip, DeflatedArchivesReadBackEverywhere)
{
    QString repeated;
    for (int i = 0; i < 2000; ++i)
        repeated += u"<w:p><w:r><w:t>ligne répétée</w:t></w:r></w:p>"_s;
    const QList<StoredZip::Entry> entries = {
        {u"word/document.xml"_s, repeated}, {u"a"_s, u"x"_s}, {u"vide.txt"_s, QString()}};
    const QByteArray zip = StoredZip::deflated(entries);
    // Each line is 49 bytes in UTF-8, 98,000 in total, so the whole archive has to stay under
    // 4,900 bytes.
    EXPECT_LT(zip.size(), repeated.toUtf8().size() / 20);

    // Method 8 for the entry that shrinks; an entry that would grow stays stored.
    QList<quint16> methods;
    // Finds the central records by their signature. The method is at offset 10 there, not at 8 as
    // in the local header.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        methods.append(le16(zip, at + 10));
    EXPECT_EQ(methods, (QList<quint16>{8, 0, 0}));

    const ImportZip::Files files = ImportZip::files(zip);
    for (const auto &[name, text] : entries)
        EXPECT_EQ(files.value(name), text.toUtf8()) << name.toStdString();

    const QString path = test::writeTemporary(u"deflated.zip"_s, zip);
    const auto tested = test::runPeer(u"unzip"_s, {u"-t"_s, path});
    if (!tested)
        GTEST_SKIP() << "unzip is not installed";
    EXPECT_EQ(tested->exitCode, 0) << tested->output.toStdString();
    // Python writes to the raw output buffer, so no text encoding or newline conversion touches
    // the bytes. Once `unzip` has been found, `python3` is required too: without it the test fails
    // and is not skipped.
    const auto python =
        test::runPeer(u"python3"_s, {u"-c"_s,
                                     u"import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                     u"assert z.testzip() is None\n"
                                     u"sys.stdout.buffer.write(z.read('word/document.xml'))"_s,
                                     path});
    ASSERT_TRUE(python);
    EXPECT_EQ(python->output, repeated.toUtf8());
}
