#include "editor/DocumentUndo.h"

#include <QTimer>
#include <QUndoCommand>

namespace lumetra {

namespace {

constexpr int scenarioChangeId = 0x5c3e;

class ScenarioChange : public QUndoCommand
{
public:
    ScenarioChange(ScenarioHolder &document, const DocumentUndo::Merge &merge, Scenario before,
                   Scenario after, quint64 turn)
        : m_document(document)
        , m_merge(merge)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_turn(turn)
    {
    }

    void redo() override
    {
        if (m_first) {
            m_first = false;
            m_document.writeScenario(m_after);
            return;
        }
        step(m_after, m_before);
    }

    void undo() override { step(m_before, m_after); }

    int id() const override { return scenarioChangeId; }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = dynamic_cast<const ScenarioChange *>(other);
        if (!next || next->m_turn != m_turn || !(next->m_before == m_after))
            return false;
        m_after = next->m_after;
        // An edit taken back within the same turn leaves no step.
        setObsolete(m_after == m_before);
        return true;
    }

private:
    // Goes from `from` to `to`; what changed in between (not by this step) stays.
    void step(const Scenario &to, const Scenario &from)
    {
        const Scenario current = m_document.currentScenario();
        Scenario restored;
        if (current == from) {
            restored = to;
        } else if (current == to || to == from) {
            // The document already holds the target: nothing to do and nothing to redo.
            setObsolete(true);
            return;
        } else {
            restored = m_merge(from, current, to);
        }
        if (!(restored == current))
            m_document.writeScenario(restored);
        else
            setObsolete(true);
        // The way back starts from what this step found and what it wrote.
        if (&to == &m_before) {
            m_before = restored;
            m_after = current;
        } else {
            m_after = restored;
            m_before = current;
        }
    }

    ScenarioHolder &m_document;
    DocumentUndo::Merge m_merge;
    Scenario m_before;
    Scenario m_after;
    quint64 m_turn = 0;
    bool m_first = true;
};

} // namespace

DocumentUndo::DocumentUndo(ScenarioHolder &document, Merge merge, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_merge(std::move(merge))
{
    m_burstPause.setSingleShot(true);
    m_burstPause.setInterval(burstPauseMs);
    connect(&m_burstPause, &QTimer::timeout, this, &DocumentUndo::endBurst);
}

void DocumentUndo::endBurst()
{
    m_burst.clear();
    m_burstPause.stop();
}

void DocumentUndo::replace(const Scenario &scenario, QUndoStack &stack, const QString &burst)
{
    const Scenario current = m_document.currentScenario();
    if (scenario == current)
        return;
    if (!m_turnEndScheduled) {
        m_turnEndScheduled = true;
        QTimer::singleShot(0, this, [this] {
            ++m_turn;
            m_turnEndScheduled = false;
        });
    }
    quint64 turn = m_turn;
    if (!burst.isEmpty()) {
        // Burst steps are numbered apart from the event-loop turns so the two never merge.
        if (burst != m_burst)
            m_burstTurn = (quint64(1) << 63) | ++m_bursts;
        m_burst = burst;
        m_burstPause.start();
        turn = m_burstTurn;
    } else if (!m_burst.isEmpty()) {
        endBurst();
    }
    stack.push(new ScenarioChange(m_document, m_merge, current, scenario, turn));
}

} // namespace lumetra
