/*
 * Creates the extra widgets of the expanded Markdown editor and answers its help requests. The
 * assistant button gets the field's read and replace functions plus a callback that collects the
 * surrounding scenario, moment and activity when it is called. The banner depends on the
 * collaboration session set at that moment. Both factory methods return null when what they need
 * is absent, so the editor must cope without the widget.
 */
#include "shell/EditorMarkdownHooks.h"

#include "assistant/engine/views/FieldAIButton.h"
#include "editor/ScenarioBinding.h"
#include "site/sync/views/PresenceViews.h"
#include "welcome/HelpCenter.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace lumetra {

EditorMarkdownHooks::EditorMarkdownHooks(HelpCenter &help,
                                         std::function<void(const QString &)> openWindow,
                                         ScenarioBinding *binding,
                                         std::optional<AssistantServices> assistant)
    : m_help(help)
    , m_openWindow(std::move(openWindow))
    , m_binding(binding)
    , m_assistant(std::move(assistant))
{
}

QWidget *EditorMarkdownHooks::createFieldAIButton(const QString &label, const Draft &draft,
                                                  const QVariant &purpose, QWidget *parent)
{
    // The purpose arrives as a QVariant; one that cannot be converted means no button.
    const std::optional<FieldAIPurpose> fieldPurpose = FieldAIButton::purpose(purpose);
    // Offered whatever the window: read-only or not, with or without the moment and activity
    // around the field; what is missing only leaves that part of the context empty.
    if (!m_assistant || !m_binding || !fieldPurpose)
        return nullptr;
    // The callback can run long after this method returns, so it holds guarded pointers: if the
    // binding or editor is gone, that part of the result stays at its default.
    QPointer<ScenarioBinding> binding(m_binding);
    QPointer<QWidget> editor(parent);
    // The expanded editor carries the ids of the moment and activity around its field.
    auto locate = [binding, editor] {
        FieldAIButton::Surroundings found;
        if (binding)
            found.scenario = binding->scenario();
        if (editor) {
            // The ids are read from dynamic properties at each call, so values set after the
            // button was created still count.
            const QVariant moment = editor->property("fieldAIMomentID");
            const QVariant activity = editor->property("fieldAIActivityID");
            if (moment.isValid())
                found.momentID = moment.toString();
            if (activity.isValid())
                found.activityID = activity.toString();
        }
        return found;
    };
    return new FieldAIButton(label, FieldText{draft.read, draft.replace}, *fieldPurpose,
                             std::move(locate), *m_assistant, {}, parent);
}

void EditorMarkdownHooks::openHelp(const QString &topic, const QString &anchor)
{
    // An unknown topic skips the selection, but the help window still opens below.
    if (const std::optional<HelpTopic> found = HelpTopics::fromIdentifier(topic))
        m_help.show(*found, anchor);
    if (m_openWindow)
        m_openWindow(u"help"_s);
}

QWidget *EditorMarkdownHooks::createCollaborationBanner(const QString &field, QWidget *parent)
{
    // The session is read at creation: a later setCollaboration() affects new banners, not those
    // already made.
    return m_collaboration ? new CollaborationFieldBanner(m_collaboration, field, parent) : nullptr;
}

} // namespace lumetra
