#pragma once

#include "assistant/engine/AssistantDocument.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace lumetra {

class CancelToken;

// AssistantDocumentReader on a pool thread, so that a large or hostile file never holds the
// window. Called from the main thread.
namespace AssistantDocumentExtraction {

// Throws the reader's errors, or CancellationError once `cancel` fires; a cancelled worker
// stops at its next slide or block of RTF, and a PDF's reading process is killed.
QCoro::Task<AssistantDocument> read(QString path, CancelToken *cancel = nullptr);

} // namespace AssistantDocumentExtraction
} // namespace lumetra
