#pragma once

#include "editor/DocumentUndo.h"
#include "model/ScenarioChanges.h"
#include "model/ScenarioEdits.h"

#include <QObject>
#include <QPointer>
#include <QUndoStack>

#include <functional>

namespace lumetra {

class OpenDocument;

// The one object a pane receives: reads the window's scenario, applies edits as undo steps,
// refuses content changes while read-only, and tells what changed through typed signals
// (keyed by moment and activity id) so that each view refreshes only its own part.
class ScenarioBinding : public QObject
{
    Q_OBJECT

public:
    // A pure edit of the current scenario, usually a ScenarioEdits function with its arguments.
    using Edit = std::function<Scenario(const Scenario &)>;
    // Whether two scenarios differ only in view state (the read-only guard's test).
    using SameContent = std::function<bool(const Scenario &, const Scenario &)>;

    ScenarioBinding(OpenDocument *document, DocumentUndo::Merge merge, SameContent sameContent,
                    QObject *parent = nullptr);

    Scenario scenario() const;
    // One undo step (steps within one turn of the event loop merge). Returns false when
    // nothing changed or the read-only guard refused it.
    bool apply(const Edit &edit);
    // Typed text: the edits of one burst in one field (`field` names it) are one undo step,
    // until a pause of about a second or endTypingBurst() (the field lost focus).
    bool applyTyping(const QString &field, const Edit &edit);
    void endTypingBurst() { m_undo.endBurst(); }
    DocumentUndo &undo() { return m_undo; }
    // The same for a whole new scenario (import, template, adoption).
    bool replace(const Scenario &scenario);
    // A change made outside this window (another program wrote the file): one undo step like
    // any other, let through a read-only window, whose guard holds back only its own edits.
    bool applyOutside(const Scenario &scenario);
    // Views that hold typed text back for a moment (an expanded editor waits for a pause) apply
    // it now: called before the scenario is read to be staged or merged with another copy, so
    // that no typed key is left outside the merge.
    void commitPendingInput() { emit pendingInputRequested(); }

    // A read-only window lets view state through and drops other changes silently.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    QUndoStack *undoStack() { return &m_undoStack; }

signals:
    // Emitted in this order for one change; `changed` comes last, once.
    void metaChanged();
    void viewStateChanged();
    void momentListChanged();
    void momentChanged(const QString &momentId);
    void activityListChanged(const QString &momentId);
    void activityChanged(const QString &momentId, const QString &activityId);
    void changed(const lumetra::ScenarioChanges &changes);
    void readOnlyChanged(bool readOnly);
    // Synchronous: by the time commitPendingInput() returns, held text went through apply.
    void pendingInputRequested();

private:
    bool write(const Scenario &next, const QString &burst, bool outside = false);
    void documentChanged();

    QPointer<OpenDocument> m_document;
    SameContent m_sameContent;
    // Before the stack: clearing the stack on destruction ends the burst.
    DocumentUndo m_undo;
    QUndoStack m_undoStack;
    Scenario m_shown;
    bool m_readOnly = false;
    bool m_pushing = false;
};

} // namespace lumetra
