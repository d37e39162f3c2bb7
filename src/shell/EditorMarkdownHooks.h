#pragma once

#include "assistant/engine/views/AssistantWidgets.h"
#include "richtext/views/MarkdownEditorHooks.h"

#include <functional>
#include <optional>

namespace lumetra {

class HelpCenter;
class ScenarioBinding;

// What the editor window lends the expanded Markdown editor: its help button opens the help
// window on the topic it names, and its fields get the field assistant over the window's
// scenario and the AI services. The co-editor hook comes with that area.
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

private:
    HelpCenter &m_help;
    std::function<void(const QString &)> m_openWindow;
    ScenarioBinding *m_binding = nullptr;
    std::optional<AssistantServices> m_assistant;
};

} // namespace lumetra
