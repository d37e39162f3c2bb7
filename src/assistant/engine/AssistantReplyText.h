#pragma once

#include <QString>

namespace lumetra::AssistantConversation {

// The first `count` user-perceived characters of a reply, never splitting one.
QString firstCharacters(const QString &text, qsizetype count);

// What a text weighs on the wire, for the request log.
inline qsizetype utf8Size(const QString &text) { return text.toUtf8().size(); }

} // namespace lumetra::AssistantConversation
