#pragma once

#include "richtext/views/ExpandableTextEnvironment.h"

namespace lumetra {

class MarkdownEditorHooks;

// The environment a window installs so that its expandable texts open the expanded Markdown
// editor as a sheet over the window.
class MarkdownEditorEnvironment : public ExpandableTextEnvironment
{
    Q_OBJECT
public:
    // `hooks` stays owned by the caller and outlives the environment; null uses none.
    explicit MarkdownEditorEnvironment(MarkdownEditorHooks *hooks = nullptr,
                                       QObject *parent = nullptr);

    void openEditor(ExpandableText &field) override;

private:
    MarkdownEditorHooks *m_hooks = nullptr;
};

} // namespace lumetra
