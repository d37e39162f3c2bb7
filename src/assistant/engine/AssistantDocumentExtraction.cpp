/*
 * Runs the synchronous document reader on a pool thread and lets a coroutine wait for it.
 * Cancellation is passed on through a stop source, and the result or the exception comes back in
 * one value that is unpacked after the wait.
 */
#include "assistant/engine/AssistantDocumentExtraction.h"

#include "assistant/engine/AssistantDocumentReader.h"
#include "model/L10n.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <exception>
#include <memory>
#include <optional>
#include <stop_token>

namespace lumetra::AssistantDocumentExtraction {

namespace {

// QFuture only carries QException subclasses; the reader's own errors travel beside the value.
struct Outcome
{
    std::optional<AssistantDocument> document;
    std::exception_ptr failure;
};

} // namespace

QCoro::Task<AssistantDocument> read(QString path, CancelToken *cancel)
{
    if (cancel)
        cancel->check();
    // Shared by the signal handler and this coroutine, so the handler never refers to a dead
    // source.
    auto source = std::make_shared<std::stop_source>();
    QMetaObject::Connection connection;
    if (cancel)
        connection = QObject::connect(cancel, &CancelToken::cancelled, cancel,
                                      [source] { source->request_stop(); });
    QFuture<Outcome> future =
        QtConcurrent::run(L10n::inheriting([path, stop = source->get_token()] {
            Outcome outcome;
            try {
                outcome.document = AssistantDocumentReader::read(path, stop);
            } catch (...) {
                outcome.failure = std::current_exception();
            }
            return outcome;
        }));
    // The token may be destroyed during the wait; its connection then goes with it and must not be
    // touched.
    QPointer<CancelToken> guard(cancel);
    Outcome outcome = co_await future;
    if (guard)
        QObject::disconnect(connection);
    // Tested before the failure, so a cancelled read reports cancellation even if the worker
    // finished or failed with another error.
    if (source->stop_requested())
        throw CancellationError();
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.document);
}

} // namespace lumetra::AssistantDocumentExtraction
