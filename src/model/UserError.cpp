/*
 * Converts the text to UTF-8 once, so what() never allocates.
 */
#include "model/UserError.h"

namespace lumetra {

UserError::UserError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

} // namespace lumetra
