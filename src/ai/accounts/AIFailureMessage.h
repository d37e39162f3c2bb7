#pragma once

#include <QString>

#include <exception>

namespace lumetra {

// The text a failed account operation shows: a UserError's own message, else
// the exception's; empty when the failure carries no text at all.
QString failureMessage(const std::exception_ptr &error);

} // namespace lumetra
