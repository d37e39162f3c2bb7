#pragma once

#include "editor/StudioPane.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace lumetra {

// Where an editor window looks: the pane shown, the assistant inspector, the sheet on top,
// the board layout chosen, and the moment to reveal and focus. Holds no document content.
class EditorNavigation : public QObject
{
    Q_OBJECT

public:
    static constexpr int revealDelayMs = 80;
    static constexpr int focusHoldMs = 500;

    enum class Sheet { None, Models, Export, Import, Sync, Share, Organize };

    explicit EditorNavigation(StudioPane pane, QObject *parent = nullptr);

    StudioPane pane() const { return m_pane; }
    void setPane(StudioPane pane);
    bool showAssistant() const { return m_showAssistant; }
    void setShowAssistant(bool show);

    // At most one sheet shows at a time; the launch arguments may ask for several at once, the
    // later ones then wait for the earlier ones to close.
    Sheet sheet() const;
    void requestSheet(Sheet sheet);
    void dismissSheet(Sheet sheet);

    // The layout the board shows; it may run ahead of the one stored in the scenario.
    QString boardLayout() const { return m_boardLayout; }
    void setBoardLayout(const QString &layout);

    // The moment the board scrolls to; cleared again after focusHoldMs.
    const std::optional<QString> &focusMoment() const { return m_focusMoment; }
    void setFocusMoment(const std::optional<QString> &id);
    // Shows the board and the moment, giving a board just shown time to build its views.
    void reveal(const QString &momentID);

    void requestSiteSearchFocus() { emit siteSearchFocusRequested(); }

signals:
    void paneChanged(StudioPane pane);
    void showAssistantChanged(bool show);
    void sheetChanged(Sheet sheet);
    void boardLayoutChanged(const QString &layout);
    void focusMomentChanged();
    void siteSearchFocusRequested();

private:
    StudioPane m_pane = StudioPane::Board;
    bool m_showAssistant = false;
    QList<Sheet> m_sheets;
    QString m_boardLayout;
    std::optional<QString> m_focusMoment;
    std::optional<QString> m_revealID;
    QTimer m_focusReset;
    QTimer m_revealTimer;
};

} // namespace lumetra
