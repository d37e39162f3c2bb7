#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace lumetra {

// What the expanded editor borrows from the areas above it: the field assistant's button, the
// co-editor banner and the help window. The defaults show nothing and open nothing.
class MarkdownEditorHooks
{
public:
    // The draft as the field assistant sees it: read it, or replace it with a proposal.
    struct Draft
    {
        std::function<QString()> read;
        std::function<void(const QString &)> replace;
    };

    virtual ~MarkdownEditorHooks() = default;

    // FieldAIButton for the field; null shows nothing.
    virtual QWidget *createFieldAIButton(const QString &label, const Draft &draft,
                                         const QVariant &purpose, QWidget *parent);
    // CollaborationFieldBanner for the field's presence identifier; null shows nothing.
    virtual QWidget *createCollaborationBanner(const QString &field, QWidget *parent);
    // Opens the help window on `topic` at `anchor`, leaving the editor open.
    virtual void openHelp(const QString &topic, const QString &anchor);

    static MarkdownEditorHooks &none();
};

} // namespace lumetra
