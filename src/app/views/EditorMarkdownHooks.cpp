/*
 * Selects the topic in the shared help centre before asking for the help window. An unknown topic
 * skips the selection, but the window is still requested.
 */
#include "app/views/EditorMarkdownHooks.h"

#include "welcome/HelpCenter.h"

using namespace Qt::StringLiterals;

namespace lumetra {

EditorMarkdownHooks::EditorMarkdownHooks(std::function<void(const QString &)> openWindow)
    : m_openWindow(std::move(openWindow))
{
}

void EditorMarkdownHooks::openHelp(const QString &topic, const QString &anchor)
{
    if (const std::optional<HelpTopic> found = HelpTopics::fromIdentifier(topic))
        HelpCenter::shared().show(*found, anchor);
    // Calling an empty std::function would throw.
    if (m_openWindow)
        m_openWindow(u"help"_s);
}

} // namespace lumetra
