#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

namespace lumetra {

// One line of the visible conversation.
struct ChatEntry
{
    // The two roles are fixed texts, never translated.
    static constexpr auto teacher = u"Vous";
    static constexpr auto assistant = u"Assistant";

    QUuid id = QUuid::createUuid();
    QString role;
    QString text;
    // Names of the documents sent with a teacher's message, in attachment order.
    QStringList attachments;

    bool operator==(const ChatEntry &) const = default;

    // The text cut for display after `limit` user-perceived characters, at the last blank of
    // the kept part when that blank lies past half of it, trimmed and ended with "…".
    QString preview(qsizetype limit) const;
};

} // namespace lumetra
