#pragma once

#include "board/CardKey.h"
#include "board/GridColumns.h"
#include "board/GridMomentSummary.h"
#include "board/views/ActivityEditing.h"
#include "board/views/BoardCard.h"
#include "model/ScenarioEdits.h"

#include <QPointer>

#include <optional>

class QLabel;
class QLineEdit;
class QMenu;

namespace lumetra {

class GridAIASPicker;
class GridActionButton;
class GridPicker;
class GridTextCell;
class ScenarioBinding;

// The number of a grid row, which is also its drag handle.
class GridHandle : public QWidget
{
    Q_OBJECT
public:
    GridHandle(const QFont &font, qreal letterSpacing, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    void setCentred(bool centred) { m_centred = centred; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    bool m_centred = false;
};

// The row that opens a moment in the grid: number and drag handle, title, total duration,
// duplicate button and a context menu. It holds nothing of the scenario but its key.
class GridMomentRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int titleWidth = 260;

    explicit GridMomentRow(const QString &momentId, QWidget *parent = nullptr);

    void setKey(const CardKey<GridMomentSummary> &key);
    const std::optional<CardKey<GridMomentSummary>> &key() const { return m_key; }
    int rebuilds() const { return m_rebuilds; }

    GridHandle *handle() const { return m_handle; }
    QLineEdit *titleField() const { return m_title; }
    QLabel *durationLabel() const { return m_duration; }
    GridActionButton *duplicateButton() const { return m_duplicate; }
    // A new context menu for the row's current state.
    QMenu *contextMenu();
    QList<QWidget *> focusChain() const;

signals:
    void titleEdited(const QString &text);
    void titleEditingFinished();
    void duplicateRequested();
    void moveRequested(int offset);
    void removeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<CardKey<GridMomentSummary>> m_key;
    int m_rebuilds = 0;
    bool m_titleHovering = false;
    GridHandle *m_handle = nullptr;
    QLineEdit *m_title = nullptr;
    QLabel *m_duration = nullptr;
    GridActionButton *m_duplicate = nullptr;
    QPointer<QMenu> m_menu;
};

// One activity of the grid, its fields side by side in the grid's columns, each edited in place
// through the binding. Rebuilt from a new key only; a cell being typed in is never reset.
class GridActivityRow : public BoardCard, public ActivityEditing
{
    Q_OBJECT
public:
    static constexpr int minimumHeight = 30;
    static constexpr int margin = 3;
    // Activity keys of the five mode pickers, left to right.
    static const QStringList &modeKeys();

    GridActivityRow(ScenarioBinding &binding, BoardMotion *motion, QWidget *parent = nullptr);

    void setKey(const CardKey<Activity> &key, const MomentAddress &moment,
                const GridColumns &columns);
    BoardDrag dragItem() const override;
    bool handles(const QWidget *pressed) const override;

    GridHandle *handle() const { return m_handle; }
    GridTextCell *titleCell() const { return m_title; }
    GridPicker *typePicker() const { return m_type; }
    QLineEdit *durationField() const { return m_duration; }
    GridPicker *modePicker(const QString &key) const;
    GridAIASPicker *aiasPicker() const { return m_aias; }
    GridTextCell *descriptionCell() const { return m_description; }
    GridTextCell *instructionsCell() const { return m_instructions; }
    // Move up, move down, duplicate, delete.
    QList<GridActionButton *> actionButtons() const { return m_actions; }
    QMenu *contextMenu();
    // The left edges of the shown cells, in row coordinates.
    QList<int> cellEdges() const { return m_edges; }
    // The focusable cells in reading order.
    QList<QWidget *> focusChain() const;
    bool hovering() const { return m_hovering; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

signals:
    void moveRequested(int offset);
    void duplicateRequested();
    void removeRequested();

protected:
    QList<QPair<DropSlot, QWidget *>> zones() override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void refresh();
    void refreshNames();
    void relayout();
    int contentHeight() const;
    void setStringField(const QString &key, const QString &value, bool typed);
    GridTextCell *textCell(const QString &label, const QString &key, bool bold);

    GridColumns m_columns;
    QList<int> m_edges;
    int m_height = minimumHeight + 2 * margin;
    bool m_hovering = false;

    GridHandle *m_handle = nullptr;
    GridTextCell *m_title = nullptr;
    GridPicker *m_type = nullptr;
    QLineEdit *m_duration = nullptr;
    QList<GridPicker *> m_modes;
    GridAIASPicker *m_aias = nullptr;
    GridTextCell *m_description = nullptr;
    GridTextCell *m_instructions = nullptr;
    QList<GridActionButton *> m_actions;
    QPointer<QMenu> m_menu;
};

} // namespace lumetra
