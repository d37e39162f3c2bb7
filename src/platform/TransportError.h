#pragma once

#include "model/UserError.h"

namespace lumetra {

// A failure of the connection itself (not an HTTP status); clients turn it into their message.
class TransportError : public UserError
{
public:
    enum class Code { CannotConnect, TimedOut, NotConnected, Other };

    TransportError(Code code, QString message)
        : UserError(std::move(message))
        , m_code(code)
    {
    }
    Code code() const { return m_code; }

private:
    Code m_code = Code::Other;
};

} // namespace lumetra
