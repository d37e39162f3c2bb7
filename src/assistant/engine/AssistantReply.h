#pragma once

#include "model/Scenario.h"

#include <QString>

#include <optional>

namespace lumetra {

// The result of one assistant turn: the chat text and, when one passed validation, the proposal.
struct AssistantReply
{
    QString message;
    std::optional<Scenario> proposal;
};

} // namespace lumetra
