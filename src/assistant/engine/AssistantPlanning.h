#pragma once

#include <QString>

// What the assistant asks before creating a scenario.
namespace lumetra::AssistantPlanning {

// The planning questions and scoping rules of the conversation prompt. They name the school
// whose own progression the competency catalogue carries, when it carries one.
QString instructions();
// The same for a given school name; an empty name leaves out the sentence parts that name it.
QString instructions(const QString &school);
// The first assistant message when a scenario is created with the assistant; it mentions the
// teacher's saved context when there is one.
QString welcome(const QString &profile);

} // namespace lumetra::AssistantPlanning
