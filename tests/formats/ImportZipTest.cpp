/*
 * Feeds hand-built ZIP archives to the Office import reader and checks both what it returns and
 * which message it refuses with. Archives are read in two ways: files() inflates everything at
 * once and refuses the whole archive on a single fault, while Archive lists the names first and
 * meets faults of size or data when an entry is read or opened. Three limits recur: 4,096 entries,
 * 20,000,000 bytes for an entry that inflates too strongly, and 80,000,000 bytes in total.
 */
#include "formats/ImportZip.h"

#include "model/UserError.h"
#include "support/import/ImportChecks.h"
#include "support/import/OfficePackages.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using test::zipArchive;
using test::ZipEntry;
using test::ZipLayout;

// Refusals are matched on these exact French texts. The generic one stands for faults of structure
// or data, the second for the total size, the third for one entry that inflates too much.
const QString generic = u"Archive Office invalide, corrompue ou non prise en charge."_s;
const QString tooLarge = u"Le contenu décompressé du fichier Office dépasse 80 Mo."_s;
const QString bomb = u"Une partie du fichier Office est trop volumineuse une fois décompressée."_s;

void expectGeneric(const QByteArray &archive)
{
    test::expectRefusal([&] { ImportZip::files(archive); }, generic);
}

TEST(ImportZip, ReadsStoredDeflatedAndDirectoryEntriesUnderTheirExactNames)
{
    const QByteArray xml = "<w:document>" + QByteArray(3000, 'x') + "</w:document>";
    const auto files = ImportZip::files(zipArchive({
        {"word/", {}, 0},
        {"word/document.xml", xml, 8},
        {"[Content_Types].xml", "<Types/>", 0},
        {"../evil/./name", "kept as a key", 8},
    }));
    // The directory entry counts as well, with empty content, and the path with dots is kept as a
    // plain key without being resolved.
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(files.value(u"word/document.xml"_s), xml);
    EXPECT_EQ(files.value(u"[Content_Types].xml"_s), "<Types/>");
    EXPECT_TRUE(files.contains(u"word/"_s));
    EXPECT_TRUE(files.value(u"word/"_s).isEmpty());
    EXPECT_EQ(files.value(u"../evil/./name"_s), "kept as a key");
}

TEST(ImportZip, FindsTheEndRecordThroughCommentsAndRefusesTrailingBytes)
{
    const QList<ZipEntry> one = {{"a.xml", "<a/>"}};
    // 65,535 is the longest comment the 16-bit length field can give, so the end record then
    // starts 65,557 bytes before the end of the archive.
    EXPECT_EQ(ImportZip::files(zipArchive(one, {QByteArray(65535, 'c')})).size(), 1);
    // A false signature inside the comment whose length field does not end the archive.
    QByteArray fake("PK\x05\x06", 4);
    // Signature, 16 zero bytes and length field make up a 22-byte end record that claims a comment
    // of 3 bytes, yet 4 follow. A search from the back meets it first and has to go on to the real
    // one. The _ba literal keeps the zero byte, which a plain C string would lose.
    fake += QByteArray(16, '\0') + "\x03\x00"_ba + "tail";
    EXPECT_EQ(ImportZip::files(zipArchive(one, {fake})).size(), 1);

    expectGeneric(zipArchive(one) + 'x');
    expectGeneric(zipArchive(one, {QByteArray(100, 'c')}) + 'x');
    // An end record takes 22 bytes even without a comment, so 21 bytes cannot hold one, whatever
    // they contain.
    expectGeneric(QByteArray(21, '\0'));
    expectGeneric(zipArchive(one).left(21));
    expectGeneric(zipArchive({}));
}

TEST(ImportZip, EntryCountAtItsBoundAndOnePast)
{
    QList<ZipEntry> entries;
    // The names have to differ, because a repeated name is refused with the generic message.
    for (int i = 0; i < 4096; ++i)
        entries.append({"e" + QByteArray::number(i), QByteArray::number(i), 0});
    EXPECT_EQ(ImportZip::files(zipArchive(entries)).size(), 4096);
    entries.append({"one-more", "x", 0});
    test::expectRefusal([&] { ImportZip::files(zipArchive(entries)); },
                        u"Le fichier Office contient plus de 4 096 parties."_s);
}

TEST(ImportZip, RefusesWhatItDoesNotFullyUnderstand)
{
    const QByteArray data = "<p>hello hello hello</p>";
    struct Case
    {
        const char *what;
        // The initialisers give, in order: name, data, method, flags, raw stored bytes, CRC,
        // declared inflated size, compressed size and the local header's method. Empty braces
        // leave a field to the archive builder, whereas QByteArray() asks for stored bytes that
        // are really empty.
        ZipEntry entry;
        ZipLayout layout = {};
    };
    // Each row spoils one thing in an otherwise valid archive. A stored entry, for example, must
    // have equal sizes, and here 24 bytes of data are declared as 25 compressed ones. In the last
    // row the end record announces two entries while the directory holds one.
    const Case cases[] = {
        {"encrypted", {"a", data, 8, 0x0001}},
        {"method 12", {"a", data, 12, 0, data}},
        {"method 14", {"a", data, 14, 0, data}},
        {"stored sizes differ", {"a", data, 0, 0, {}, {}, {}, quint32(data.size() + 1)}},
        {"crc mismatch", {"a", data, 8, 0, {}, 0x12345678}},
        {"stream one byte longer", {"a", data, 8, 0, {}, {}, quint32(data.size() - 1)}},
        {"stream one byte shorter", {"a", data, 8, 0, {}, {}, quint32(data.size() + 1)}},
        {"not deflate", {"a", data, 8, 0, QByteArray(10, '\xff')}},
        {"deflated with no compressed bytes", {"a", data, 8, 0, QByteArray()}},
        {"local method differs", {"a", data, 8, 0, {}, {}, {}, {}, 0}},
        {"compressed size past the data", {"a", data, 0, 0, {}, {}, {}, 5000}},
        {"name not UTF-8", {"\xff\xfe.xml", data}},
        {"zip64 records before the end",
         {"a", data},
         {{},
          QByteArray("PK\x06\x06", 4) + QByteArray(52, '\0') + QByteArray("PK\x06\x07", 4) +
              QByteArray(16, '\0')}},
        {"count larger than the directory", {"a", data}, {{}, {}, quint16(2)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectGeneric(zipArchive({c.entry}, c.layout));
    }
    expectGeneric(zipArchive({{"same", "1"}, {"same", "2"}}));
}

TEST(ImportZip, StreamedEntriesGiveTheBytesAndCatchDamageWhenRead)
{
    QByteArray xml;
    for (int i = 0; i < 5000; ++i)
        xml += "<row><c><v>" + QByteArray::number(i) + "</v></c></row>";
    for (const quint16 method : {quint16(0), quint16(8)}) {
        SCOPED_TRACE(method);
        const QByteArray zip = zipArchive({{"sheet.xml", xml, method}, {"empty", {}, method}});
        const ImportZip::Archive archive(zip);
        EXPECT_EQ(archive.names(), QStringList({u"sheet.xml"_s, u"empty"_s}));
        // An unknown name gives a null stream, not a refusal.
        EXPECT_EQ(archive.open(u"missing"_s), nullptr);
        for (const QString &name : {u"sheet.xml"_s, u"empty"_s}) {
            const auto stream = archive.open(name);
            ASSERT_TRUE(stream);
            QByteArray read;
            // An odd size well below the 143,890 bytes of the XML, so the stream is read in many
            // pieces that do not line up with its rows. For the empty entry the loop body never
            // runs.
            char piece[777];
            for (qint64 got; (got = stream->read(piece, sizeof piece)) > 0;)
                read.append(piece, got);
            EXPECT_EQ(read, archive.read(name));
            EXPECT_NO_THROW(stream->check());
        }
        // Stopping early still checks the rest.
        EXPECT_NO_THROW(archive.open(u"sheet.xml"_s)->check());
    }

    // Sizes are held to the limits as entries are read: one too large to read leaves the others.
    const QByteArray mixed =
        zipArchive({{"big", "x", 8, 0, {}, {}, 20'000'001}, {"small", "y", 8}});
    // Opening the archive must succeed although one entry declares 20,000,001 bytes for a stream
    // of a few bytes, far beyond the accepted ratio.
    const ImportZip::Archive partly(mixed);
    EXPECT_EQ(partly.read(u"small"_s), "y");
    test::expectRefusal([&] { partly.read(u"big"_s); }, bomb);
    test::expectRefusal([&] { partly.open(u"big"_s); }, bomb);

    // Faults of the data show once the entry is read, whichever way.
    const struct
    {
        const char *what;
        ZipEntry entry;
    } faults[] = {
        {"crc mismatch", {"a", xml, 8, 0, {}, 0x12345678}},
        {"stored crc mismatch", {"a", xml, 0, 0, {}, 0x12345678}},
        {"stream one byte longer", {"a", xml, 8, 0, {}, {}, quint32(xml.size() - 1)}},
        {"stream one byte shorter", {"a", xml, 8, 0, {}, {}, quint32(xml.size() + 1)}},
        {"stream cut short", {"a", xml, 8, 0, test::rawDeflate(xml).left(200)}},
        {"not deflate", {"a", xml, 8, 0, QByteArray(10, '\xff')}},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.what);
        const QByteArray damaged = zipArchive({fault.entry});
        // Built outside the expected refusals: a data fault raised already by the constructor
        // would fail the test.
        const ImportZip::Archive archive(damaged);
        test::expectRefusal([&] { archive.read(u"a"_s); }, generic);
        // Nothing is read before check(), so it has to go through the stream by itself to find the
        // damage.
        test::expectRefusal([&] { archive.open(u"a"_s)->check(); }, generic);
    }
}

TEST(ImportZip, FlagsOtherThanEncryptionMakeNoDifference)
{
    // Bit 3 announces a data descriptor and bit 11 a UTF-8 name; bit 0, encryption, is the one
    // refused above.
    for (const quint16 flags : {quint16(0x0008), quint16(0x0800), quint16(0x0808)}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(ImportZip::files(zipArchive({{"a", "text", 8, flags}})).value(u"a"_s), "text");
    }
    // Without bit 11 the name is still read as UTF-8.
    EXPECT_TRUE(ImportZip::files(zipArchive({{"séance.xml", "x", 0}})).contains(u"séance.xml"_s));
    // A leading byte-order mark belongs to the name, so these two names differ.
    const auto marked = ImportZip::files(zipArchive({{"\xEF\xBB\xBF"
                                                      "a",
                                                      "1", 0},
                                                     {"a", "2", 0}}));
    // U+FEFF is EF BB BF in UTF-8. The literal above is split because the hex escape would
    // otherwise take in the letter a.
    EXPECT_EQ(marked.value(u"\uFEFFa"_s), "1");
    EXPECT_EQ(marked.value(u"a"_s), "2");
    // Overlong forms and encoded surrogates are not UTF-8.
    expectGeneric(zipArchive({{"\xC0\xAF", "x", 0}}));
    // ED A0 80 would decode to U+D800, a lone high surrogate.
    expectGeneric(zipArchive({{"\xED\xA0\x80", "x", 0}}));
}

TEST(ImportZip, EmptyDeflatedEntryIsNotDecodedAndNeedsAZeroCrc)
{
    // The declared size of 0 decides: the stored bytes are no valid stream, yet they are not
    // looked at. The CRC-32 of no bytes is 0, so the same entry with a CRC of 1 is refused.
    const auto files =
        ImportZip::files(zipArchive({{"empty", {}, 8, 0, QByteArray("garbage"), 0, 0}}));
    EXPECT_TRUE(files.value(u"empty"_s).isEmpty());
    expectGeneric(zipArchive({{"empty", {}, 8, 0, QByteArray("garbage"), 1, 0}}));
}

TEST(ImportZip, SizeLimitsAtTheirBoundsAndOnePast)
{
    const QByteArray full(20'000'000, 'z');
    // A run of one byte shrinks enormously, so this also shows that the ratio is not applied up to
    // 20,000,000 bytes.
    EXPECT_EQ(ImportZip::files(zipArchive({{"big", full}})).value(u"big"_s).size(), 20'000'000);
    // Past that an entry must inflate like text, not like a bomb: a run of one byte does not.
    test::expectRefusal([&] { ImportZip::files(zipArchive({{"big", full + 'z'}})); }, bomb);

    QList<ZipEntry> four;
    for (int i = 0; i < 4; ++i)
        four.append({"part" + QByteArray::number(i), full});
    // Four times 20,000,000 is exactly the permitted total; the one byte added next goes past it.
    EXPECT_EQ(ImportZip::files(zipArchive(four)).size(), 4);

    // The total is checked before the entry's name and data: a fifth entry with a bad CRC gets
    // the size message, while an earlier fault of another kind wins.
    four.append({"one-more", "x", 0, 0, {}, 0xdeadbeef});
    test::expectRefusal([&] { ImportZip::files(zipArchive(four)); }, tooLarge);
    // The unsupported method is noticed before the total is added up, so the message changes
    // although the size is still too large.
    four.last().method = 12;
    expectGeneric(zipArchive(four));
}

// An office program's re-save of a large export holds a document part past 20 MB that
// inflates about 45 times; the limit follows the stored size, up to the bound on the total.
TEST(ImportZip, LargeEntryReadWhileItsRatioIsThatOfText)
{
    QRandomGenerator random(7);
    QByteArray text(21'000'000, Qt::Uninitialized);
    // The literal has 13 characters, so the index 0 to 12 never reaches its terminating zero.
    // Picked at random they deflate only two to three times, far from the limit of 200, and the
    // fixed seed gives the same text on each run.
    for (char &c : text)
        c = "<w:p>ab cd</>"[random.bounded(13)];
    const QByteArray archive = zipArchive({{"word/document.xml", text}});
    EXPECT_EQ(ImportZip::files(archive).value(u"word/document.xml"_s), text);

    struct Case
    {
        quint32 declared;
        qsizetype stored;
        QString message;
    };
    // In numbers: 100,000 stored bytes allow 20,000,000, one too few; 100,001 allow 20,000,200;
    // 1,000,000 would allow 200,000,000, so there only the total refuses.
    const Case cases[] = {
        // One byte past 200 times the stored bytes, and just within it: that entry goes on to
        // be inflated, and its stored bytes are no DEFLATE stream.
        {20'000'001, 100'000, bomb},
        {20'000'001, 100'001, generic},
        // Within the ratio but past the total, which no single entry may pass either.
        {80'000'001, 1'000'000, tooLarge},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // Read as DEFLATE, 'x' (0x78) opens an uncompressed block whose length 0x7878 should be
        // followed by its complement, but 0x7878 comes again, so inflating fails at once.
        const QByteArray stored(c.stored, 'x');
        test::expectRefusal(
            [&] {
                ImportZip::files(
                    zipArchive({{"word/document.xml", {}, 8, 0, stored, 0, c.declared}}));
            },
            c.message);
    }
}

TEST(ImportZip, RandomArchivesReadBackAndCorruptionNeverEscapes)
{
    QRandomGenerator random(20);
    for (int round = 0; round < 200; ++round) {
        QList<ZipEntry> entries;
        // At least one entry, since an archive without entries is refused.
        const int count = 1 + int(random.bounded(6));
        for (int i = 0; i < count; ++i) {
            QByteArray data;
            const int length = int(random.bounded(2000));
            // About half of the bytes come from just four values, so the data compresses somewhat
            // without being uniform.
            for (int j = 0; j < length; ++j)
                data.append(char(random.bounded(random.bounded(2) ? 4 : 256)));
            entries.append(
                {"dir/entry" + QByteArray::number(i), data, quint16(random.bounded(2) ? 8 : 0)});
        }
        QByteArray comment(int(random.bounded(40)), 'c');
        const QByteArray archive = zipArchive(entries, {comment});
        const auto files = ImportZip::files(archive);
        ASSERT_EQ(files.size(), count);
        for (const ZipEntry &entry : entries)
            ASSERT_EQ(files.value(QString::fromUtf8(entry.name)), entry.data);

        QByteArray damaged = archive;
        // The mask runs from 1 to 255 and is never 0, so the chosen byte really changes.
        damaged[random.bounded(damaged.size())] ^= char(1 + random.bounded(255));
        try {
            // Returning normally is accepted too, as a changed comment byte, for instance, harms
            // no entry. An exception of another type is not caught here and fails the test.
            ImportZip::files(damaged);
        } catch (const UserError &error) {
            EXPECT_TRUE(error.message() == generic || error.message() == tooLarge ||
                        error.message() == bomb);
        }
    }
}

} // namespace
} // namespace lumetra
