#pragma once

#include "model/L10n.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <utility>

namespace lumetra::SiteJSON {

// What a reading run on the shared pool gave: its value, or the exception take() throws again.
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

// `read(bytes)` on the shared pool, in the caller's interface language: a reply under the size
// cap still takes long to read, and the window must not wait for it. Called outside the
// coroutines, whose frames GCC 12 cannot be trusted with a lambda's temporaries.
template <typename Read> auto readOffThread(QByteArray bytes, Read read)
{
    using T = decltype(read(QByteArrayView(bytes)));
    return QtConcurrent::run(L10n::inheriting([bytes = std::move(bytes), read = std::move(read)] {
        OffThread<T> result;
        try {
            result.value = read(QByteArrayView(bytes));
        } catch (...) {
            result.failure = std::current_exception();
        }
        return result;
    }));
}

} // namespace lumetra::SiteJSON
