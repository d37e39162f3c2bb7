#pragma once

#include "board/CardKey.h"
#include "board/GridColumns.h"
#include "board/views/BoardCard.h"
#include "model/ScenarioEdits.h"

#include <QHash>
#include <QWidget>

#include <optional>

class QMessageBox;
class QVBoxLayout;

namespace lumetra {

class ActivitySlots;
class GridActivityRow;
class GridDashedButton;
class GridMomentRow;
class ScenarioBinding;

// The column titles over the grid.
class GridHeader : public QWidget
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent = nullptr);
    void setColumns(const GridColumns &columns);
    // The shown titles, upper-cased, left to right.
    QStringList titles() const;
    QList<int> cellEdges() const { return m_edges; }
    // A title as its cell shows it, elided only when even a narrow padding leaves too little room.
    QString drawnTitle(qsizetype column) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect titleBox(qsizetype column, const QString &title) const;

    GridColumns m_columns;
    QList<int> m_edges;
};

// One moment of the grid: its moment row, its activity rows and its add button. It is the
// moment's drop zone and drags the moment from the row's number.
class GridMomentBlock : public BoardCard
{
    Q_OBJECT
public:
    GridMomentBlock(ScenarioBinding &binding, BoardMotion *motion, const QString &momentId,
                    QWidget *parent = nullptr);

    void setContent(const Moment &moment, qsizetype index, qsizetype count, bool hideDetails,
                    double width, const GridColumns &columns);
    // Rows of a large grid are built when they come on screen or take the focus.
    void setOnDemand(bool onDemand);
    // Rows came on screen and are built in the next turn of the event loop.
    bool rowsPending() const;
    MomentAddress ref() const { return {m_index, m_momentId}; }
    QString momentId() const { return m_momentId; }
    BoardDrag dragItem() const override;
    bool handles(const QWidget *pressed) const override;
    void registerAllFrames(QWidget *space);
    void clearAllFrames();

    GridMomentRow *momentRow() const { return m_row; }
    // The rows built, in stored order; on demand the others are placeholders.
    QList<GridActivityRow *> activityRows() const;
    // Rows and placeholders in stored order.
    QList<QWidget *> placedRows() const;
    qsizetype placeholderCount() const;
    // The row of the activity at `index`, built now if needed; null past the end.
    GridActivityRow *buildRow(qsizetype index);
    void chainBuilt();
    GridDashedButton *addActivityButton() const { return m_add; }
    // Whether the rows changed order or number since the last call.
    bool takeOrderChanged();

signals:
    void removeActivityRequested(const lumetra::ActivityAddress &activity);
    void duplicateRequested();
    void moveRequested(int offset);
    void removeRequested();

protected:
    QList<QPair<DropSlot, QWidget *>> zones() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void syncRows();
    GridActivityRow *makeRow();

    ScenarioBinding &m_binding;
    QString m_momentId;
    qsizetype m_index = 0;
    // What the last setContent() gave, for rows built later.
    Moment m_moment;
    bool m_hasContent = false;
    qsizetype m_count = 0;
    bool m_hideDetails = false;
    double m_width = 0;
    GridColumns m_columns;
    bool m_orderChanged = true;
    QVBoxLayout *m_column = nullptr;
    GridMomentRow *m_row = nullptr;
    QWidget *m_addArea = nullptr;
    GridDashedButton *m_add = nullptr;
    ActivitySlots *m_slots = nullptr;
};

// The tabular editor of the scenario: a header, one block per moment and the add-moment button.
// Moment operations go to the board through the signals; activity operations are done here,
// through the binding, addressed by position checked against the id.
class ScenarioGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 14;
    // Above this many activities a row is built when it comes on screen or takes the focus; a
    // placeholder of the expected height stands in until then.
    static constexpr qsizetype deferAbove = 120;

    ScenarioGrid(ScenarioBinding &binding, BoardMotion *motion, QWidget *parent = nullptr);
    ~ScenarioGrid() override;

    void setContent(const QList<Moment> &moments, bool hideDetails, double width);
    GridColumns columns() const { return m_columns; }
    double gridWidth() const { return m_width; }

    GridHeader *header() const { return m_header; }
    QList<GridMomentBlock *> blocks() const { return m_order; }
    GridMomentBlock *block(const QString &momentId) const;
    GridDashedButton *addMomentButton() const { return m_addMoment; }
    const std::optional<ActivityAddress> &pendingDelete() const { return m_pendingDelete; }
    QMessageBox *deleteDialog() const { return m_deleteDialog; }
    void askDeleteActivity(const ActivityAddress &activity);
    bool rowsPending() const;
    // Puts the rows built since the last call in their place in the Tab order.
    void chainBuilt();

    void registerAllFrames(QWidget *space);
    void clearAllFrames();

signals:
    void addMomentRequested();
    void duplicateMomentRequested(const lumetra::MomentAddress &moment);
    void moveMomentRequested(const lumetra::MomentAddress &moment, int offset);
    void removeMomentRequested(const QString &momentId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Outline;
    void chainFocus();

    ScenarioBinding &m_binding;
    BoardMotion *m_motion = nullptr;
    GridColumns m_columns;
    double m_width = 0;
    bool m_hideDetails = false;
    QVBoxLayout *m_stack = nullptr;
    GridHeader *m_header = nullptr;
    QWidget *m_addArea = nullptr;
    GridDashedButton *m_addMoment = nullptr;
    Outline *m_outline = nullptr;
    QHash<QString, GridMomentBlock *> m_blocks;
    QList<GridMomentBlock *> m_order;
    std::optional<ActivityAddress> m_pendingDelete;
    QMessageBox *m_deleteDialog = nullptr;
};

} // namespace lumetra
