#pragma once

#include <QString>

// What the assistant asks before creating a scenario.
namespace lumetra::AssistantPlanning {

// The planning questions and scoping rules of the conversation prompt.
QString instructions();
// The first assistant message when a scenario is created with the assistant; it mentions the
// teacher's saved context when there is one.
QString welcome(const QString &profile);

} // namespace lumetra::AssistantPlanning
