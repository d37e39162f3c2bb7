/*
 * Hands a PDF to a helper process through a temporary file and turns what comes back into text or
 * a failure. extract() polls the child and collects its standard output until it ends, the caller
 * asks to stop, or the output or the wall clock passes its limit. The exit status then picks the
 * result, so the numbers here must match those the helper returns.
 */
#include "platform/PdfText.h"

#include "model/UserError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <chrono>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace lumetra::PdfText {

namespace {

// The helper's own exit statuses; anything else (a signal, a limit, the sanitizer) is a
// document too complex to read.
constexpr int kUnreadable = 3;
constexpr int kLocked = 4;

} // namespace

QString helperPath()
{
    // Installed beside the program's libexec folder, or where this build put it.
    if (QCoreApplication::instance()) {
        const QString installed = QDir(QCoreApplication::applicationDirPath())
                                      .filePath(u"../libexec/lumetra/lumetra-pdf-text"_s);
        if (QFileInfo(installed).isExecutable())
            return QFileInfo(installed).canonicalFilePath();
    }
    return QStringLiteral(LUMETRA_PDF_HELPER);
}

Result extract(QByteArrayView pdf, qsizetype enoughCharacters, std::stop_token stop, Limits limits)
{
    QTemporaryFile input;
    // Flushed because the child opens the file by name and would miss bytes still held in this
    // buffer.
    if (!input.open() || input.write(pdf.data(), pdf.size()) != pdf.size() || !input.flush())
        return {{}, Failure::Unreadable};

    QProcess process;
    process.setProgram(helperPath());
    process.setArguments({QString::number(enoughCharacters), QString::number(limits.addressSpace)});
    process.setStandardInputFile(input.fileName());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Runs in the child before the helper starts. With the default 20 seconds the soft limit is 20
    // and the hard one 21, so SIGXCPU comes first and SIGKILL a second later.
    process.setChildProcessModifier([seconds = limits.seconds] {
        rlimit cpu{rlim_t(seconds), rlim_t(seconds + 1)};
        ::setrlimit(RLIMIT_CPU, &cpu);
        rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
    });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return {{}, Failure::TooComplex};

    QByteArray output;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limits.wallSeconds);
    bool tooComplex = false;
    while (true) {
        const bool ended = process.waitForFinished(50);
        output += process.readAllStandardOutput();
        if (ended || process.state() == QProcess::NotRunning)
            break;
        if (stop.stop_requested()) {
            process.kill();
            process.waitForFinished();
            throw CancellationError();
        }
        if (output.size() > limits.outputBytes || std::chrono::steady_clock::now() > deadline) {
            tooComplex = true;
            process.kill();
            process.waitForFinished();
            break;
        }
    }
    // The size is tested again because the last output may arrive in the round where the child
    // ended, which leaves the loop before the check there.
    if (tooComplex || output.size() > limits.outputBytes ||
        process.exitStatus() != QProcess::NormalExit)
        return {{}, Failure::TooComplex};
    switch (process.exitCode()) {
    case 0:
        return {QString::fromUtf8(output), std::nullopt};
    case kUnreadable:
        return {{}, Failure::Unreadable};
    case kLocked:
        return {{}, Failure::Locked};
    // Also the helper's usage error (2) and a failed write of its output (1).
    default:
        return {{}, Failure::TooComplex};
    }
}

} // namespace lumetra::PdfText
