#pragma once

#include "assistant/engine/views/AssistantWidgets.h"
#include "richtext/views/MarkdownEditorHooks.h"

#include <functional>
#include <optional>

namespace lumetra {

class CollaborationSession;
class HelpCenter;
class ScenarioBinding;

// What the editor window lends the expanded Markdown editor: its help button opens the help
// window on the topic it names, and its fields get the field assistant over the window's
// scenario and the AI services, and the co-editors writing in the same field.
class EditorMarkdownHooks : public MarkdownEditorHooks
{
public:
    EditorMarkdownHooks(HelpCenter &help, std::function<void(const QString &windowId)> openWindow,
                        ScenarioBinding *binding = nullptr,
                        std::optional<AssistantServices> assistant = std::nullopt);

    // None in a read-only window: a viewer's shared scenario is not sent to an outside
    // provider. None without the AI services either.
    QWidget *createFieldAIButton(const QString &label, const Draft &draft, const QVariant &purpose,
                                 QWidget *parent) override;
    void openHelp(const QString &topic, const QString &anchor) override;
    // The window's session, which outlives the hooks' editors; none shows no banner.
    void setCollaboration(CollaborationSession *session) { m_collaboration = session; }
    QWidget *createCollaborationBanner(const QString &field, QWidget *parent) override;

private:
    CollaborationSession *m_collaboration = nullptr;
    HelpCenter &m_help;
    std::function<void(const QString &)> m_openWindow;
    ScenarioBinding *m_binding = nullptr;
    std::optional<AssistantServices> m_assistant;
};

} // namespace lumetra
