#pragma once

#include "richtext/views/MarkdownEditorHooks.h"

#include <functional>

namespace lumetra {

// What the editor window lends the expanded Markdown editor: its help button opens the help
// window on the topic it names. The assistant and co-editor hooks come with those areas.
class EditorMarkdownHooks : public MarkdownEditorHooks
{
public:
    explicit EditorMarkdownHooks(std::function<void(const QString &windowId)> openWindow);

    void openHelp(const QString &topic, const QString &anchor) override;

private:
    std::function<void(const QString &)> m_openWindow;
};

} // namespace lumetra
