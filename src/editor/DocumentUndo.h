#pragma once

#include "editor/ScenarioHolder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUndoStack>

#include <functional>

namespace lumetra {

// Makes each accepted change of a window's scenario one undoable step on the window's stack.
// Undo restores the scenario from before the change when nothing changed since; otherwise it
// merges three-way so that only that change is reverted and later changes (a merged remote
// edit) stay. Changes made within one turn of the event loop form one step, and so do the
// changes of one typing burst: one field's keystrokes until a pause of `burstPauseMs` or the
// end of the burst (the field lost focus).
class DocumentUndo : public QObject
{
    Q_OBJECT

public:
    // base, local, remote -> merged; the scenario merge without keeping local view state.
    using Merge = std::function<Scenario(const Scenario &base, const Scenario &local,
                                         const Scenario &remote)>;

    static constexpr int burstPauseMs = 1000;

    DocumentUndo(ScenarioHolder &document, Merge merge, QObject *parent = nullptr);

    // Writes the scenario as a step on the stack, unless it equals the current one. There is
    // no write without a step. Changes with the same non-empty `burst` (a field's key) merge
    // while that burst lasts.
    void replace(const Scenario &scenario, QUndoStack &stack, const QString &burst = {});
    void endBurst();
    void setBurstPause(int ms) { m_burstPause.setInterval(ms); }

private:
    ScenarioHolder &m_document;
    Merge m_merge;
    quint64 m_turn = 0;
    bool m_turnEndScheduled = false;
    QString m_burst;
    quint64 m_burstTurn = 0;
    quint64 m_bursts = 0;
    QTimer m_burstPause;
};

} // namespace lumetra
