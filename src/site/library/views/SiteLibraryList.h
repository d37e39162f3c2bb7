#pragma once

#include "site/library/LibraryUnifiedEntry.h"
#include "site/library/SiteLibraryRows.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

#include <optional>

class QMenu;

namespace lumetra {

class FolderPillBadge;
class ScenarioTagChips;
class SiteLibraryModel;

// The library's rows as an item model: rows are drawn, not built as widgets, so a long library
// costs only what is on screen.
class SiteLibraryListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit SiteLibraryListModel(SiteLibraryModel &library, QObject *parent = nullptr);

    // `hasTags` tells, for each entry, whether its row shows tag chips.
    void setEntries(QList<LibraryUnifiedEntry> entries, QList<bool> hasTags);
    const QList<LibraryUnifiedEntry> &entries() const { return m_entries; }
    const SiteLibraryRow &row(int index) const;
    // Whether a row shows tag chips, known without building the row.
    bool hasTags(int index) const { return m_hasTags.value(index); }
    int indexOf(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    SiteLibraryModel &m_library;
    QList<LibraryUnifiedEntry> m_entries;
    mutable QHash<int, SiteLibraryRow> m_rows;
    QList<bool> m_hasTags;
};

// One row's clickable parts, in the row's rectangle.
struct SiteLibraryRowGeometry
{
    QRect star;
    QRect title;
    QRect badge;
    QRect source;
    QRect chips;
    QRect state;
    QRect organize;
    QRect open;
    QRect remove;
};

// The list of the library: rows drawn from SiteLibraryRow, their controls found by position.
class SiteLibraryList : public QListView
{
    Q_OBJECT
public:
    SiteLibraryList(SiteLibraryModel &library, QWidget *parent = nullptr);

    SiteLibraryListModel *rows() const { return m_rows; }
    enum class Control { star, badge, state, organize, open, remove };
    // Where a control of a row is, in viewport coordinates; empty when it is not shown.
    QRect controlRect(const QString &entryID, Control control) const;
    // The centre of a tag chip of a row, in viewport coordinates.
    std::optional<QPoint> chipPoint(const QString &entryID, const QString &tag) const;
    // The context menu of a row, as a right click opens it.
    QMenu *contextMenuFor(const QString &entryID);

    SiteLibraryRowGeometry geometryOf(const QRect &rect, const SiteLibraryRow &row) const;
    void paintRow(QPainter &painter, const QRect &rect, const SiteLibraryRow &row, bool selected,
                  const QPalette &palette) const;
    // Runs the control under a click of a row; false when the click hit none.
    bool clickAt(const QModelIndex &index, const QPoint &point);

    // The buttons a row shows, in reading order, and what a screen reader calls each one.
    QList<Control> controlsOf(const SiteLibraryRow &row) const;
    static QString controlName(const SiteLibraryRow &row, Control control);
    static bool controlEnabled(const SiteLibraryRow &row, Control control);
    // Runs a row's button as a click on it would; false when it is not shown or disabled.
    bool press(int index, Control control);
    // The button of the current row that the keyboard stands on (Left and Right move along the
    // row, Space presses it); none on the row itself.
    std::optional<Control> keyboardControl() const { return m_keyboardControl; }

signals:
    void newFolderRequested();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void layoutChips(const SiteLibraryRow &row, int width) const;

    SiteLibraryModel &m_library;
    SiteLibraryListModel *m_rows = nullptr;
    FolderPillBadge *m_badge = nullptr;
    ScenarioTagChips *m_chips = nullptr;
    QPointer<QMenu> m_menu;
    std::optional<Control> m_keyboardControl;
    // The entry whose button that is: a refresh of the rows keeps it on the same entry.
    QString m_keyboardEntry;
};

} // namespace lumetra
