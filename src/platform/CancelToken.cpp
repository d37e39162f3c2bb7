/*
 * Latches a stop request and signals only the first one.
 */
#include "platform/CancelToken.h"

#include "model/UserError.h"

namespace lumetra {

void CancelToken::cancel()
{
    if (m_cancelled)
        return;
    // Set before the signal, so slots already see isCancelled() as true.
    m_cancelled = true;
    emit cancelled();
}

void CancelToken::check() const
{
    if (m_cancelled)
        throw CancellationError();
}

} // namespace lumetra
