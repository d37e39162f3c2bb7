#pragma once

#include <QList>
#include <QString>

// The system prompts, in the interface language (English when it is "en", French otherwise). They
// name the reply kinds, tools, keys and value lists that the engine reads back, so they change
// together with it.
namespace lumetra {
struct BloomCategory;
class SchoolCatalog;
} // namespace lumetra

namespace lumetra::AssistantPrompt {

// The system prompt of every step of a conversation turn; `plans` adds the plan reply form, for
// turns that may have a plan's moments drafted in parallel.
QString conversation(bool plans);
// The system prompt of a request that drafts one moment of a plan.
QString drafting();
// The teacher's permanent context between tags, to append to a system prompt; empty when the
// context is blank.
QString profile(const QString &context);

// The catalogue blocks that close the conversation prompt, each beginning with a line break;
// empty when the catalogue failed to load (nullptr).
QString bloom(const QList<BloomCategory> *categories);
QString schools(const SchoolCatalog *catalog);

// Largest teacher context placed in a prompt, in user-perceived characters.
inline constexpr qsizetype maxProfileCharacters = 4000;

} // namespace lumetra::AssistantPrompt
