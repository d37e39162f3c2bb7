/*
 * Gives the document reader inputs that cost far more to process than their size suggests, and
 * checks the French refusal text as well as the time taken. The PDF with an inflating page is
 * assembled by hand in the anonymous namespace; the other inputs come from support helpers or from
 * repeated bytes. The first test goes through AssistantAttachments::attach with the process's
 * address space capped, while the other two call AssistantDocumentReader::document directly. Both
 * PDF tests also have a time limit, so a reader that ends with the right result but too late still
 * fails.
 */
#include "assistant/engine/AssistantAttachments.h"
#include "assistant/engine/AssistantDocumentReader.h"
#include "model/ScenarioError.h"
#include "support/ProcStatus.h"
#include "support/RunTask.h"
#include "support/assistant/engine/TextPdf.h"
#include "support/import/OfficePackages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Returns the message of the ScenarioError the reader throws, or an empty string when it accepts
// the document, so an unexpected success shows up as a text mismatch. Another type of exception
// passes through to the test.
QString failure(const QByteArray &bytes, const QString &name)
{
    try {
        AssistantDocumentReader::document(bytes, name);
    } catch (const ScenarioError &error) {
        return error.message();
    }
    return {};
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves a huge range of address space for its shadow memory, which does not go
// together with RLIMIT_AS; the first test then runs without the cap.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A zlib stream of `megabytes` MB of zeros: one compressed megabyte, made once and repeated
// (each block starts afresh after a full flush), then the end and the checksum of the whole.
QByteArray zerosDeflated(int megabytes)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // Each call continues the same stream, so the order of the calls matters. The 64 bytes beyond
    // deflateBound leave slack for the flush marker, and the buffer is then cut by what deflate
    // left unused in avail_out.
    const auto compress = [&](const QByteArray &input, int flush) {
        QByteArray out(qsizetype(deflateBound(&stream, uLong(input.size()))) + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = uInt(input.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, flush);
        out.resize(out.size() - qsizetype(stream.avail_out));
        return out;
    };
    // Kept apart from the repeatable block because the first output of a stream also carries the
    // zlib header, which may appear once.
    const QByteArray first = compress(zeros, Z_FULL_FLUSH);
    const QByteArray block = compress(zeros, Z_FULL_FLUSH);
    QByteArray end = compress({}, Z_FINISH);
    deflateEnd(&stream);
    // The inner call, with a null buffer, returns the initial Adler-32 value that the computation
    // must start from.
    const uLong one = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(zeros.data()),
                              uInt(zeros.size()));
    uLong sum = one;
    for (int i = 1; i < megabytes; ++i)
        sum = adler32_combine(sum, one, zeros.size());
    // The last four bytes of a zlib stream hold its Adler-32, most significant byte first: i = 0
    // writes bits 24 to 31 and i = 3 writes bits 0 to 7.
    for (int i = 0; i < 4; ++i)
        end[end.size() - 4 + i] = char((sum >> (24 - 8 * i)) & 0xff);
    return first + block.repeated(megabytes - 2) + end;
}

// One page whose content stream inflates to `megabytes` MB.
QByteArray pdfBomb(int megabytes)
{
    const QByteArray content = zerosDeflated(megabytes);
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " /Filter /FlateDecode >>\nstream\n" +
            content + "\nendstream",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (const QByteArray &body : objects) {
        // The offset is taken before the object is written, as the cross-reference table must
        // point at the "N 0 obj" line. The size of the list after the append is also the object's
        // number, starting from 1.
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Five entries: the free entry 0 and the four objects. Each entry must be exactly 20 bytes
    // long, hence the ten padded digits below and the space before the newline.
    out += "xref\n0 5\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out +=
        "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// This process may map at most `extra` bytes more while it lives.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(rlim_t extra)
    {
        ::getrlimit(RLIMIT_AS, &m_saved);
        rlimit limit = m_saved;
        // The limit counts from what is mapped now, so the allowance does not depend on how much
        // the test process already uses. Lowering just the soft limit lets the destructor raise it
        // again without privileges.
        limit.rlim_cur = rlim_t(test::statusKilobytes("VmSize:")) * 1024 + extra;
        m_set = ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &m_saved); }
    bool set() const { return m_set; }

private:
    rlimit m_saved{};
    bool m_set = false;
};

} // namespace

// A PDF of 2 MB whose page inflates to 3 GB is refused, and this process, which may map only
// 1 GB more meanwhile, never holds it: the reading happens in a bounded child process.
TEST(AssistantHostileFiles, PdfBombIsRefusedWithinTheBounds)
{
    const QByteArray bomb = pdfBomb(3 * 1024);
    ASSERT_LT(bomb.size(), 4'000'000);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"bombe.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bomb);
    file.close();

    // Optional, so that the cap starts after the bomb is built and ends before the results are
    // checked; an early return from a failed ASSERT also lifts it.
    std::optional<AddressSpaceLimit> limit;
    if (!kSanitized) {
        limit.emplace(rlim_t(1) << 30);
        ASSERT_TRUE(limit->set());
    }
    QElapsedTimer clock;
    clock.start();
    const AssistantAttachments::Result result =
        test::runTask(AssistantAttachments::attach({file.fileName()}, 0, 0));
    const qint64 elapsed = clock.elapsed();
    limit.reset();
    EXPECT_TRUE(result.attached.isEmpty());
    EXPECT_EQ(result.errors,
              QStringList{u"« bombe.pdf » : Le document est trop complexe pour être lu."_s});
    EXPECT_LT(elapsed, 45'000);
}

// Reading stops at the page that brings the text past the cut: a document of 60,000 pages is
// not read to its end.
TEST(AssistantHostileFiles, LongPdfIsReadOnlyUpToTheCut)
{
    const QByteArray pages = test::textPdf(60'000, 1);
    // Shows that the document is within the accepted size, so that the cut below comes from the
    // length of the text.
    ASSERT_LE(pages.size(), AssistantDocumentReader::maximumBytes);
    QElapsedTimer clock;
    clock.start();
    const AssistantDocument document = AssistantDocumentReader::document(pages, u"long.pdf"_s);
    EXPECT_TRUE(document.truncated);
    EXPECT_EQ(AssistantDocumentReader::characterCount(document.text),
              AssistantDocumentReader::maximumCharacters);
    EXPECT_TRUE(document.text.startsWith(u"Page 1 ligne 1 du programme de sciences\n\nPage 2"_s));
    EXPECT_FALSE(document.text.contains(u'\r'));
    EXPECT_LT(clock.elapsed(), 8'000);
}

// A ZIP bomb, hostile nesting and endless groups are refused with their messages.
TEST(AssistantHostileFiles, RefusedWithTheirMessages)
{
    // Five slides of 20 MB make 100 MB, above the 80 MB total, although no slide exceeds it alone.
    QList<test::ZipEntry> bomb;
    for (int i = 1; i <= 5; ++i)
        bomb.append(
            {"ppt/slides/slide" + QByteArray::number(i) + ".xml", QByteArray(20'000'000, ' ')});
    const QByteArray bombBytes = test::zipArchive(bomb);
    ASSERT_LT(bombBytes.size(), 1'000'000);

    const QByteArray deepXml =
        "<w:document xmlns:w=\"w\">" + QByteArray("<w:p>").repeated(1000) + "</w:document>";
    const QByteArray deepHtml = "<body>" + QByteArray("<div>").repeated(100'000) + "x</body>";

    const struct
    {
        const char16_t *name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {u"bombe.pptx", bombBytes,
         u"« bombe.pptx » : Le contenu décompressé du fichier Office dépasse 80 Mo."_s},
        {u"profond.docx", test::zipArchive({{"word/document.xml", deepXml}}),
         u"« profond.docx » : Le document contient un fichier XML invalide."_s},
        {u"profond.html", deepHtml,
         u"« profond.html » : Ce document HTML est illisible ou trop profondément imbriqué."_s},
        {u"groupes.rtf", "{\\rtf1" + QByteArray(24'000'000, '{'),
         u"« groupes.rtf » : Document RTF illisible."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        EXPECT_TEXT(failure(c.bytes, QString::fromUtf16(c.name)), c.message);
    }
}
