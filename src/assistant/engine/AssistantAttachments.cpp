/*
 * Reads the given files one after another and sorts them into attached documents and error
 * messages, keeping a running count of documents and characters against the two limits.
 */
#include "assistant/engine/AssistantAttachments.h"

#include "assistant/engine/AssistantDocumentExtraction.h"
#include "assistant/engine/AssistantDocumentReader.h"
#include "model/L10n.h"
#include "model/UserError.h"

using namespace Qt::StringLiterals;

namespace lumetra::AssistantAttachments {

QCoro::Task<Result> attach(QStringList paths, qsizetype pendingDocuments, qsizetype usedCharacters,
                           CancelToken *cancel)
{
    Result result;
    for (const QString &path : paths) {
        // Only accepted files count towards the limit. With 8 pending, two more are accepted and
        // the next path adds a single message and ends the loop.
        if (pendingDocuments + result.attached.size() >= maximumDocumentsPerMessage) {
            result.errors.append(L10n::fmt(u"%lld documents au plus par message."_s,
                                           qint64(maximumDocumentsPerMessage)));
            break;
        }
        AssistantDocument document;
        try {
            document = co_await AssistantDocumentExtraction::read(path, cancel);
        } catch (const UserError &error) {
            // Only a UserError becomes a line for the user; other exceptions leave the coroutine
            // and the partial result is lost.
            result.errors.append(error.message());
            continue;
        }
        const qsizetype count = AssistantDocumentReader::characterCount(document.text);
        // Exactly reaching the maximum is allowed. At 290,000 used, a file of 15,000 is refused,
        // yet a later one of 10,000 still fits.
        if (usedCharacters + count > maximumConversationCharacters) {
            result.errors.append(L10n::fmt(
                u"« %@ » dépasse la quantité de texte que l’assistant peut lire dans une conversation."_s,
                document.name));
            continue;
        }
        usedCharacters += count;
        result.attached.append(std::move(document));
    }
    co_return result;
}

} // namespace lumetra::AssistantAttachments
