/*
 * Checks how documents are read away from the calling thread: its event loop keeps running, a
 * cancel token ends the work, and errors use the caller's language. runTask waits for each
 * extraction and rethrows its failure. Two tests share a PDF close to the size limit, because a
 * small file could be finished before a timer or a cancellation had any effect.
 */
#include "assistant/engine/AssistantDocumentExtraction.h"

#include "assistant/engine/AssistantDocumentReader.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "support/RunTask.h"
#include "support/assistant/engine/TextPdf.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Owns the PDF and its temporary directory. The directory is deleted with this object, so it must
// outlive the extraction.
struct LargePdf
{
    QTemporaryDir dir;
    QString path;
    LargePdf()
    {
        path = dir.filePath(u"programme.pdf"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // With 1500 pages of 60 lines of about 40 characters, the text runs to over three million
        // characters, well past the cut at 100,000.
        file.write(test::textPdf(1500, 60, AssistantDocumentReader::maximumBytes - 1000));
    }
};

} // namespace

// The window keeps its event loop while a 25 MB PDF is read.
TEST(AssistantDocumentExtraction, LargePdfStaysOffTheMainThread)
{
    LargePdf pdf;
    ASSERT_GT(QFileInfo(pdf.path).size(), 24'000'000);
    ASSERT_LE(QFileInfo(pdf.path).size(), AssistantDocumentReader::maximumBytes);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    QElapsedTimer clock;
    clock.start();
    const AssistantDocument document = test::runTask(AssistantDocumentExtraction::read(pdf.path));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(document.name, u"programme.pdf"_s);
    EXPECT_TRUE(document.truncated);
    EXPECT_TRUE(document.text.startsWith(u"Page 1 ligne 1 du programme de sciences"_s));
    // Ticks arrived all through the extraction, not only after it.
    EXPECT_GE(ticks, int(std::min<qint64>(5, elapsed / 20))) << elapsed << " ms";
}

TEST(AssistantDocumentExtraction, CancelStopsTheWorker)
{
    LargePdf pdf;
    CancelToken token;
    // Fires from the event loop while the worker is busy with the large file.
    QTimer::singleShot(50, &token, &CancelToken::cancel);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(test::runTask(AssistantDocumentExtraction::read(pdf.path, &token)),
                 CancellationError);
    // A cancelled token refuses a new extraction at once.
    EXPECT_THROW(test::runTask(AssistantDocumentExtraction::read(pdf.path, &token)),
                 CancellationError);
}

// Errors come back on the main thread in the caller's language.
TEST(AssistantDocumentExtraction, ErrorsKeepTheCallersLanguage)
{
    L10n::Scope english(u"en"_s);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"empty.txt"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    try {
        test::runTask(AssistantDocumentExtraction::read(path));
        // Reached only when nothing was thrown. Without it, a missing error would let the test
        // pass.
        ADD_FAILURE();
    } catch (const ScenarioError &error) {
        EXPECT_EQ(error.message(), u"“empty.txt” contains no readable text. A scanned PDF must "
                                   "first be converted to text."_s);
    }
}
