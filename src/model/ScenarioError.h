#pragma once

#include "model/UserError.h"

namespace lumetra {

// The general model error; its one case carries the user-visible message.
class ScenarioError : public UserError
{
public:
    static ScenarioError invalid(const QString &message) { return ScenarioError(message); }

private:
    using UserError::UserError;
};

} // namespace lumetra
