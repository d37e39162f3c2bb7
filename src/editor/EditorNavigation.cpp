/*
 * Holds what an editor window shows as plain state and emits its signals after the new value is
 * stored, so listeners can read it back. Sheets form a queue whose first entry is the visible one.
 * A reveal passes through up to two single-shot timers: one waits for a board just shown, the
 * other clears the focus.
 */
#include "editor/EditorNavigation.h"

namespace lumetra {

EditorNavigation::EditorNavigation(StudioPane pane, QObject *parent)
    : QObject(parent)
    , m_pane(pane)
{
    m_focusReset.setSingleShot(true);
    m_focusReset.setInterval(focusHoldMs);
    connect(&m_focusReset, &QTimer::timeout, this, [this] { setFocusMoment(std::nullopt); });
    m_revealTimer.setSingleShot(true);
    m_revealTimer.setInterval(revealDelayMs);
    connect(&m_revealTimer, &QTimer::timeout, this, [this] {
        if (m_revealID)
            setFocusMoment(m_revealID);
        m_revealID.reset();
    });
}

void EditorNavigation::setPane(StudioPane pane)
{
    if (m_pane == pane)
        return;
    m_pane = pane;
    emit paneChanged(pane);
    // The conversation shows in one place only.
    if (pane == StudioPane::Assistant)
        setShowAssistant(false);
}

void EditorNavigation::setShowAssistant(bool show)
{
    if (m_showAssistant == show)
        return;
    m_showAssistant = show;
    emit showAssistantChanged(show);
}

EditorNavigation::Sheet EditorNavigation::sheet() const
{
    return m_sheets.isEmpty() ? Sheet::None : m_sheets.first();
}

void EditorNavigation::requestSheet(Sheet sheet)
{
    if (sheet == Sheet::None || m_sheets.contains(sheet))
        return;
    const Sheet before = this->sheet();
    // With Models open, a request for Export gives [Models, Export]: the first entry is unchanged,
    // so nothing is signalled until Models is dismissed.
    m_sheets.append(sheet);
    if (this->sheet() != before)
        emit sheetChanged(this->sheet());
}

void EditorNavigation::dismissSheet(Sheet sheet)
{
    const Sheet before = this->sheet();
    m_sheets.removeAll(sheet);
    if (this->sheet() != before)
        emit sheetChanged(this->sheet());
}

void EditorNavigation::setBoardLayout(const QString &layout)
{
    if (m_boardLayout == layout)
        return;
    m_boardLayout = layout;
    emit boardLayoutChanged(layout);
}

void EditorNavigation::setFocusMoment(const std::optional<QString> &id)
{
    // There is no equality test: focusing the same moment again signals again and restarts the
    // hold. Clearing does not start the timer, so the reset ends there.
    m_focusMoment = id;
    emit focusMomentChanged();
    if (id)
        m_focusReset.start();
}

void EditorNavigation::reveal(const QString &momentID)
{
    if (m_pane != StudioPane::Board) {
        setPane(StudioPane::Board);
        m_revealID = momentID;
        m_revealTimer.start();
        return;
    }
    setFocusMoment(momentID);
}

} // namespace lumetra
