#pragma once

#include "model/L10n.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace lumetra {

// What a piece of work on the pool gave: its value or what it threw.
template <typename T> struct OffThread
{
    std::optional<T> value;
    std::exception_ptr failure;

    T take()
    {
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*value);
    }
};

// Runs pure CPU work (encoding, parsing, completion, validation, reading a reply) on the pool so
// that the window keeps responding, in the caller's interface language. Await the future into a
// named OffThread, then take() its value: results are kept out of the co_await expression itself.
template <typename F> QFuture<OffThread<std::invoke_result_t<F>>> offThread(F work)
{
    using T = std::invoke_result_t<F>;
    return QtConcurrent::run(L10n::inheriting([work = std::move(work)]() {
        OffThread<T> outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    }));
}

} // namespace lumetra
