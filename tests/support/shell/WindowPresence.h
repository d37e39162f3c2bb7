#pragma once

#include "model/JSONValue.h"
#include "richtext/views/ExpandableText.h"
#include "shell/EditorWindow.h"
#include "site/sync/CollaborationSession.h"
#include "site/sync/views/PresenceViews.h"
#include "support/site/sync/LiveAccount.h"

#include <QList>
#include <QWidget>

#include <chrono>

namespace lumetra::test {

// A window's hooks to the account of a live teacher of the double.
inline EditorWindow::Hooks accountHooks(LiveAccount &account)
{
    EditorWindow::Hooks hooks;
    SiteAccountModel *model = account.model.get();
    hooks.siteAccount = [model] { return model; };
    return hooks;
}

// The window's presence loop at a test's pace.
inline void quickPresence(EditorWindow &window)
{
    using namespace std::chrono_literals;
    CollaborationSession::Timing timing;
    timing.shared = timing.alone = 20ms;
    window.collaboration()->setTiming(timing);
}

// The card outlines that show a co-editor.
inline QList<PresenceOutline *> markedOutlines(const QWidget *window)
{
    QList<PresenceOutline *> found;
    for (PresenceOutline *outline : window->findChildren<PresenceOutline *>()) {
        if (!outline->others().isEmpty())
            found.append(outline);
    }
    return found;
}

inline ExpandableText *textField(const QWidget *window, const QString &focus)
{
    for (ExpandableText *text : window->findChildren<ExpandableText *>()) {
        if (text->focus() == focus)
            return text;
    }
    return nullptr;
}

inline FieldPresence *fieldPresence(const QWidget *window, const QString &focus)
{
    ExpandableText *text = textField(window, focus);
    return text ? qobject_cast<FieldPresence *>(text->presence()) : nullptr;
}

// What the window shows of its co-editors, comparable across processes: whether its presence
// loop runs, the outlined cards (item: accessible name) and the shown field lines (focus: text).
inline JSONObject presenceShown(EditorWindow &window)
{
    JSONObject outlines;
    for (PresenceOutline *outline : markedOutlines(&window))
        outlines.insert(outline->item(), outline->accessibleName());
    JSONObject fields;
    for (ExpandableText *text : window.findChildren<ExpandableText *>()) {
        auto *line = qobject_cast<FieldPresence *>(text->presence());
        if (line && line->isVisible() && text->focus())
            fields.insert(*text->focus(), line->text());
    }
    return {{QStringLiteral("running"), window.collaboration()->running()},
            {QStringLiteral("outlines"), outlines},
            {QStringLiteral("fields"), fields}};
}

} // namespace lumetra::test
