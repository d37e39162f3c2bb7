#pragma once

#include "assistant/engine/AssistantDocument.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <stop_token>

namespace lumetra {

// Reduces an attached file to plain text once, when it is attached. Stateless and synchronous;
// callers run it off the main thread (AssistantDocumentExtraction).
namespace AssistantDocumentReader {

inline constexpr qint64 maximumBytes = 25'000'000;
// Counted in user-perceived characters.
inline constexpr qsizetype maximumCharacters = 100'000;

// Checks the file's size before reading it. Throws ScenarioError, or CancellationError once
// stopped.
AssistantDocument read(const QString &path, std::stop_token stop = {});
// Extracts, normalises and cuts the text of the bytes of the named file.
AssistantDocument document(QByteArrayView data, const QString &name, std::stop_token stop = {});
// The MIME types the file picker offers, by extension, ending with plain text.
QStringList contentTypes();

// The steps, exposed for tests and fuzzing. Each throws ScenarioError.
QString text(QByteArrayView data, const QString &extension, std::stop_token stop = {});
QString pdf(QByteArrayView data, std::stop_token stop = {});
QString word(QByteArrayView data);
QString slides(QByteArrayView data, std::stop_token stop = {});
QString html(const QString &text);
// "[ \t]+\n" to "\n", three or more line feeds to two, then trimmed.
QString normalized(const QString &text);
// The number of user-perceived characters.
qsizetype characterCount(const QString &text);

} // namespace AssistantDocumentReader
} // namespace lumetra
