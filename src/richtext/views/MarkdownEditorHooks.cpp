/*
 * Supplies the do-nothing defaults, so that an editor without hooks needs no null checks before
 * calling them.
 */
#include "richtext/views/MarkdownEditorHooks.h"

namespace lumetra {

QWidget *MarkdownEditorHooks::createFieldAIButton(const QString &, const Draft &, const QVariant &,
                                                  QWidget *)
{
    return nullptr;
}

QWidget *MarkdownEditorHooks::createCollaborationBanner(const QString &, QWidget *)
{
    return nullptr;
}

void MarkdownEditorHooks::openHelp(const QString &, const QString &) {}

MarkdownEditorHooks &MarkdownEditorHooks::none()
{
    // Built on the first call and shared by every caller; it holds no state.
    static MarkdownEditorHooks hooks;
    return hooks;
}

} // namespace lumetra
