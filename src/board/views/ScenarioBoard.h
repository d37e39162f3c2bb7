#pragma once

#include "board/BoardMotion.h"
#include "model/ScenarioEdits.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QMessageBox;
class QPushButton;
class QScrollArea;
class QBoxLayout;
class QLayout;

namespace lumetra {

class AddMomentCard;
class BoardCard;
class ScenarioGrid;
class EditorNavigation;
class MomentCard;
class MomentPlaceholder;
class RefreshWhenShown;
class ScenarioBinding;

// The board pane's editing surface: the moments as cards in a list or in columns, the empty
// state, and the board-level moment operations. It owns the board's drag state and turns
// pointer gestures over its cards into drags: 5 points of movement start one, Escape or a
// layout change cancels it, a release applies the drop through the binding.
class ScenarioBoard : public QWidget
{
    Q_OBJECT
public:
    // A drag starts after this much pointer movement, in board coordinates.
    static constexpr qreal dragThreshold = 5;
    static constexpr int listMaximumWidth = 764;
    static constexpr int columnWidth = 460;
    static constexpr int addColumnWidth = 220;
    // Above this many activities a moment or activity card is built when it comes on screen or
    // takes the focus; a placeholder of its expected height stands in until then.
    static constexpr qsizetype deferAbove = 120;
    // A built moment card further than this many window sizes from the window goes back to its
    // placeholder, so that work and memory follow what is near the screen.
    static constexpr int farScreens = 2;

    ScenarioBoard(ScenarioBinding &binding, EditorNavigation &navigation,
                  QWidget *parent = nullptr);
    ~ScenarioBoard() override;

    BoardMotion &motion() { return m_motion; }
    // "list", "columns" or "grid", any other value shown as columns.
    QString layoutName() const { return m_layout; }
    // The coordinate space of drags and drop zones.
    QWidget *canvas() const { return m_canvas; }
    QWidget *emptyState() const { return m_empty; }
    QPushButton *createMomentButton() const { return m_create; }
    AddMomentCard *addMomentCard() const { return m_addMoment; }
    // The cards built, in stored order; on a large board the others are placeholders.
    QList<MomentCard *> momentCards() const { return m_order; }
    MomentCard *momentCard(const QString &id) const;
    // Cards and placeholders in stored order.
    QList<QWidget *> placedCards() const { return m_placed; }
    // The grid while the layout is "grid", else null.
    ScenarioGrid *grid() const { return m_gridView; }
    QScrollArea *gridScroll() const { return m_gridScroll; }
    // The board's width as last measured; it sizes the grid.
    double viewport() const { return m_viewport; }
    QMessageBox *deleteDialog() const { return m_deleteDialog; }
    const std::optional<QString> &deleteID() const { return m_deleteID; }
    // Cards that came on screen and are built in the next turn of the event loop.
    bool building() const;
    // Scrolls the moment's card into view, built if it was a placeholder; false when it has none.
    bool reveal(const QString &momentId);

    void addMoment();
    void duplicateMoment(const MomentAddress &moment);
    // One place up (-1) or down (1).
    void moveMoment(const MomentAddress &moment, int offset);
    void askDeleteMoment(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Overlay;
    friend class Overlay;

    void refresh();
    void applyLayout(const QString &layout);
    void placeCards();
    void chainFocus();
    MomentCard *makeCard(const QString &id);
    MomentPlaceholder *makePlaceholder();
    void want(MomentPlaceholder *placeholder);
    void wantColumnsAbove(const QRect &painted);
    // The card in the placeholder's place, given the focus when `focus` is set.
    MomentCard *realise(MomentPlaceholder *placeholder,
                        std::optional<Qt::FocusReason> focus = std::nullopt);
    void buildWanted();
    void releaseFar();
    // Puts the cards and rows built since the last call in their place in the Tab order. Done
    // when the keyboard moves the focus, as each move in the focus chain costs a walk along it.
    void chainBuilt();
    // Sizes a card or placeholder for the layout.
    void fit(QWidget *card);
    // In columns a moment card's height is fixed at what its content needs, so that a change
    // inside it that keeps that height stops at the card instead of laying out the columns and
    // every layout up to the window. `requested` while its layout request is delivered, which
    // lays it out next.
    void fixHeight(MomentCard *card, bool requested);
    // Drops what the layouts inside `layout` measured, leaving the widgets where they are.
    static void forgetNestedHeights(QLayout *layout);
    void startDrag();
    void drop(QPointF location, QSizeF translation);
    void cancelDrag();
    void paintFeedback(QPainter &painter);
    // What the feedback covers now, so that a pointer move repaints only that and the last.
    QRect feedbackRect() const;
    void feedbackChanged();
    void refreshReadOnly();

    ScenarioBinding &m_binding;
    EditorNavigation &m_navigation;
    BoardMotion m_motion;
    QString m_layout;

    QBoxLayout *m_root = nullptr;
    QWidget *m_empty = nullptr;
    QPushButton *m_create = nullptr;
    QList<QPushButton *> m_emptyButtons;
    QWidget *m_listHost = nullptr;
    QScrollArea *m_columns = nullptr;
    QScrollArea *m_gridScroll = nullptr;
    ScenarioGrid *m_gridView = nullptr;
    double m_viewport = 0;
    QWidget *m_canvas = nullptr;
    QBoxLayout *m_cards = nullptr;
    Overlay *m_overlay = nullptr;
    AddMomentCard *m_addMoment = nullptr;
    QHash<QString, MomentCard *> m_cardsById;
    QList<MomentCard *> m_order;
    QHash<QString, MomentPlaceholder *> m_placeholdersById;
    QList<QWidget *> m_placed;
    QList<QPointer<MomentPlaceholder>> m_wanted;
    // Cards were built or released since the Tab order was last set.
    bool m_chainStale = false;
    bool m_buildScheduled = false;
    bool m_hideDetails = false;
    RefreshWhenShown *m_shown = nullptr;

    std::optional<QString> m_deleteID;
    QMessageBox *m_deleteDialog = nullptr;

    struct Press
    {
        QPointer<BoardCard> card;
        BoardDrag item;
        QPointF at;
        QPointer<QWidget> receiver;
    };
    std::optional<Press> m_press;
    bool m_dragging = false;
    QPixmap m_lifted;
    QRectF m_liftedFrame;
    // The visible board as it was when the drag began: the overlay paints it opaquely, so a
    // drag frame never repaints the cards beneath.
    QPixmap m_backdrop;
    QRect m_backdropRect;
    QRect m_lastFeedback;
};

} // namespace lumetra
