#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <stop_token>

namespace lumetra {

// The text of a PDF, read by a child process (lumetra-pdf-text) with bounded address space,
// processor time, wall time and output, so that a document built to exhaust memory or time
// ends that process and never this one.
namespace PdfText {

struct Limits
{
    // Address space the child may map beyond what it maps when it starts.
    qint64 addressSpace = qint64(1) << 30;
    // Processor time, then wall time, of the child.
    int seconds = 20;
    int wallSeconds = 40;
    // The text as UTF-8; more means the document is too complex.
    qint64 outputBytes = 16'000'000;
};

enum class Failure { Unreadable, Locked, TooComplex };

struct Result
{
    QString text; // pages joined by two line feeds, every line ending a line feed
    std::optional<Failure> failure;
};

// Reads the pages in order and stops after the one that brings the characters that are not
// white space past `enoughCharacters`. Throws CancellationError once stopped.
Result extract(QByteArrayView pdf, qsizetype enoughCharacters, std::stop_token stop = {},
               Limits limits = {});

// The helper this build runs.
QString helperPath();

} // namespace PdfText
} // namespace lumetra
