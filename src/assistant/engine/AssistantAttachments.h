#pragma once

#include "assistant/engine/AssistantDocument.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace lumetra {

class CancelToken;

// The limits of attaching files to one message of a conversation, each file read off the main
// thread. Called from the main thread.
namespace AssistantAttachments {

inline constexpr qsizetype maximumDocumentsPerMessage = 10;
// User-perceived characters of every document in the history and pending.
inline constexpr qsizetype maximumConversationCharacters = 300'000;

struct Result
{
    QList<AssistantDocument> attached;
    // One line per refused file, in order.
    QStringList errors;
};

// Reads the files in order. Once the message holds the maximum, the rest are neither read nor
// reported; a file that does not fit the conversation is left out and later ones are still
// tried. Throws only CancellationError.
QCoro::Task<Result> attach(QStringList paths, qsizetype pendingDocuments, qsizetype usedCharacters,
                           CancelToken *cancel = nullptr);

} // namespace AssistantAttachments
} // namespace lumetra
