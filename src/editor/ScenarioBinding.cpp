/*
 * Edits from the different entry points funnel into write(), which drops unchanged scenarios,
 * applies the read-only guard and hands the rest to the undo helper. The view signals are not sent
 * from there: documentChanged() sends them when the document announces a change, after comparing
 * its scenario with the last one shown. Edits, undo and redo therefore reach the views by one
 * path.
 */
#include "editor/ScenarioBinding.h"

#include "editor/OpenDocument.h"

namespace lumetra {

ScenarioBinding::ScenarioBinding(OpenDocument *document, DocumentUndo::Merge merge,
                                 SameContent sameContent, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_sameContent(std::move(sameContent))
    , m_undo(document->undoTarget(), std::move(merge))
    , m_shown(document->currentScenario())
{
    connect(document, &OpenDocument::changed, this, &ScenarioBinding::documentChanged);
    // An undo or redo ends the burst: typing afterwards is a step of its own.
    connect(&m_undoStack, &QUndoStack::indexChanged, this, [this] {
        // A push moves the index too; without this test, it would end the very burst it belongs
        // to.
        if (!m_pushing)
            m_undo.endBurst();
    });
    connect(document, &OpenDocument::editedChanged, this, [this](bool edited) {
        if (!edited)
            m_undoStack.setClean();
    });
}

Scenario ScenarioBinding::scenario() const
{
    return m_document ? m_document->currentScenario() : Scenario();
}

bool ScenarioBinding::apply(const Edit &edit)
{
    if (!m_document || !edit)
        return false;
    return replace(edit(scenario()));
}

bool ScenarioBinding::applyTyping(const QString &field, const Edit &edit)
{
    if (!m_document || !edit)
        return false;
    return write(edit(scenario()), field);
}

bool ScenarioBinding::replace(const Scenario &next) { return write(next, {}); }

bool ScenarioBinding::applyOutside(const Scenario &next) { return write(next, {}, true); }

bool ScenarioBinding::write(const Scenario &next, const QString &burst, bool outside)
{
    if (!m_document)
        return false;
    const Scenario current = scenario();
    if (next == current)
        return false;
    // With no comparison function, a read-only binding refuses even view state, except for changes
    // from outside.
    if (m_readOnly && !outside && !(m_sameContent && m_sameContent(next, current)))
        return false;
    m_pushing = true;
    m_undo.replace(next, m_undoStack, burst);
    m_pushing = false;
    return true;
}

void ScenarioBinding::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    emit readOnlyChanged(readOnly);
}

void ScenarioBinding::documentChanged()
{
    const Scenario current = scenario();
    const ScenarioChanges changes = ScenarioChanges::between(m_shown, current);
    // Stored before the signals go out, so that a slot which edits the scenario and re-enters here
    // compares with this state, not an older one.
    m_shown = current;
    // A change of flags alone also arrives here and has nothing to show.
    if (changes.isEmpty())
        return;
    if (changes.meta)
        emit metaChanged();
    if (changes.viewState)
        emit viewStateChanged();
    if (changes.momentList)
        emit momentListChanged();
    for (const QString &id : changes.moments)
        emit momentChanged(id);
    for (const QString &id : changes.activityLists)
        emit activityListChanged(id);
    for (const auto &[moment, activity] : changes.activities)
        emit activityChanged(moment, activity);
    emit changed(changes);
}

} // namespace lumetra
