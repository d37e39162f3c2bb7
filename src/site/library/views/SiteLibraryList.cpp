/*
 * Draws the site library as a list of painted rows and turns clicks, keys, drags and accessibility
 * requests on them into calls on the library. setEntries fills the model, whose row() builds the
 * display data of a row on first use, and geometryOf then computes where that row's texts and
 * buttons lie. Painting, hit testing, tooltips and accessible rectangles share this geometry, so
 * what is drawn and what reacts stay in step. Keyboard and assistive presses go through press,
 * which checks that the button is shown and enabled. One hidden badge and one hidden chip widget
 * act as stamps, loaded anew for whichever row is being handled.
 */
#include "site/library/views/SiteLibraryList.h"

#include "library/views/FolderPillBadge.h"
#include "library/views/OrganizationSidebar.h"
#include "library/views/ScenarioTagChips.h"
#include "model/L10n.h"
#include "site/library/SiteLibraryActions.h"
#include "site/library/SiteLibraryListing.h"
#include "site/library/SiteLibraryModel.h"
#include "site/library/SiteLibraryOrganizer.h"
#include "site/library/SiteLibraryRemoval.h"
#include "style/AccessibleItem.h"
#include "style/ActionLabel.h"
#include "style/FA.h"
#include "style/FocusRing.h"
#include "style/StudioStyle.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

constexpr int kRowHeight = 64;
constexpr int kRowHeightWithTags = 86;
constexpr int kIcon = 24;
constexpr int kSpacing = 12;
constexpr int kPad = 10;

// Hands the drawing back to the list, which holds the stamps and the geometry, and settles only
// the row height itself. The list is also its QObject parent, so the plain m_list pointer lasts as
// long as the delegate.
class RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(SiteLibraryList *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        m_list->paintRow(*painter, option.rect, m_list->rows()->row(index.row()),
                         option.state & QStyle::State_Selected, option.palette);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The flag has to agree with row.organization.tags, which decides whether geometryOf lays
        // out chips: a tagged row measured at 64 would have them run into the row below.
        return {200, m_list->rows()->hasTags(index.row()) ? kRowHeightWithTags : kRowHeight};
    }

private:
    SiteLibraryList *m_list;
};

// none leaves the switch and gets the palette's text colour. Green, orange and red are fixed
// values, while secondary and the fallback follow the palette the row is painted with.
QColor tintColor(SiteLibraryRow::Tint tint, const QPalette &palette)
{
    switch (tint) {
    case SiteLibraryRow::Tint::green:
        return QColor(0x34, 0xc7, 0x59);
    case SiteLibraryRow::Tint::orange:
        return QColor(0xff, 0x95, 0x00);
    case SiteLibraryRow::Tint::red:
        return QColor(0xff, 0x3b, 0x30);
    case SiteLibraryRow::Tint::secondary:
        return StudioStyle::secondary(StudioStyle::appearanceOf(palette));
    case SiteLibraryRow::Tint::none:
        break;
    }
    return palette.color(QPalette::Text);
}

// Non-empty text also marks the states drawn as a labelled button: geometryOf sizes the slot from
// it and paintRow chooses the framed look by it. The other states give an empty string and show an
// icon or nothing.
QString stateText(SiteLibraryRow::State state)
{
    if (state == SiteLibraryRow::State::examine)
        return L10n::tr(u"Examiner"_s);
    if (state == SiteLibraryRow::State::keepCopy)
        return L10n::tr(u"Conserver une copie"_s);
    return {};
}

using Control = SiteLibraryList::Control;

// The rows are drawn, not widgets: assistive tools get a row item per entry, and the row's
// buttons as its children, each named and pressable as the mouse presses it.
class RowButtonItem : public AccessibleItem
{
public:
    RowButtonItem(SiteLibraryList *list, QString entryID, Control control,
                  std::function<QAccessibleInterface *()> row)
        : AccessibleItem(list->viewport(), QAccessible::Button)
        , m_list(list)
        , m_entryID(std::move(entryID))
        , m_control(control)
        , m_row(std::move(row))
    {
    }
    // The position is looked up by entry ID on each call because rows move when the entries are
    // replaced. Once the entry has left the list, indexOf gives -1 and the item reports itself
    // invalid although the object still exists.
    bool isValid() const override { return m_list && m_list->rows()->indexOf(m_entryID) >= 0; }
    QAccessibleInterface *parent() const override { return m_row(); }

protected:
    QString name() const override
    {
        const int at = m_list ? m_list->rows()->indexOf(m_entryID) : -1;
        return at < 0 ? QString()
                      : SiteLibraryList::controlName(m_list->rows()->row(at), m_control);
    }
    QRect localRect() const override
    {
        return m_list ? m_list->controlRect(m_entryID, m_control) : QRect();
    }
    bool enabled() const override
    {
        const int at = m_list ? m_list->rows()->indexOf(m_entryID) : -1;
        return at >= 0 && SiteLibraryList::controlEnabled(m_list->rows()->row(at), m_control);
    }
    void press() override
    {
        // An entry that is gone yields -1, which press refuses, as it refuses a control that is
        // hidden or disabled.
        if (m_list)
            m_list->press(m_list->rows()->indexOf(m_entryID), m_control);
    }

private:
    // Turns null when the list is destroyed, so an item still held by an assistive tool answers
    // with empty values instead of touching a dead widget.
    QPointer<SiteLibraryList> m_list;
    QString m_entryID;
    Control m_control;
    // Finds the row item afresh at each call instead of storing a pointer to it, so a row that has
    // gone gives a null parent, not a dangling one.
    std::function<QAccessibleInterface *()> m_row;
};

// Presents one entry as a list item whose children are the buttons controlsOf returns for it. It
// keeps the entry ID and not a row number, so after a reorder it still describes the same entry,
// at its new place.
class RowItem : public QAccessibleInterface
{
public:
    RowItem(SiteLibraryList *list, QString entryID)
        : m_list(list)
        , m_entryID(std::move(entryID))
    {
    }
    bool isValid() const override { return index() >= 0; }
    // A drawn row has no QObject behind it; it is reached through the interface that RowItems
    // registers.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_list && m_list->window() ? m_list->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_list);
    }
    int childCount() const override { return int(controls().size()); }
    QAccessibleInterface *child(int i) const override
    {
        const QList<Control> shown = controls();
        if (i < 0 || i >= shown.size())
            return nullptr;
        const Control control = shown.at(i);
        const QString id = m_entryID;
        const QPointer<SiteLibraryList> list = m_list;
        // The key is the control's own value, not i, because positions shift: Organize is child 1
        // on a plain row and child 2 once a badge appears, yet it keeps the same item.
        return m_buttons.item(int(control), [&] {
            // This callback is stored in the button item and outlives the call, so it copies the
            // list pointer and the ID and captures neither locals by reference nor this row item.
            return new RowButtonItem(m_list, id, control, [list, id]() -> QAccessibleInterface * {
                QAccessibleInterface *of = QAccessible::queryAccessibleInterface(list);
                const int at = list ? list->rows()->indexOf(id) : -1;
                return of && at >= 0 ? of->child(at) : nullptr;
            });
        });
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Comparing pointers works as long as child() hands back the same stored item for a
        // control, which is what m_buttons is for.
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *button = child(i);
            if (button && button->rect().contains(x, y))
                return button;
        }
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        const int at = index();
        if (at < 0)
            return {};
        const SiteLibraryRow &row = m_list->rows()->row(at);
        if (t == QAccessible::Name)
            return row.title;
        if (t == QAccessible::Description)
            return row.sourceText;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const int at = index();
        if (at < 0)
            return {};
        // visualRect answers in viewport coordinates while accessibility expects screen ones;
        // mapping through the viewport, not the list widget, keeps any offset between the two out
        // of the result.
        const QRect local = m_list->visualRect(m_list->rows()->index(at));
        return QRect(m_list->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const int at = index();
        state.selectable = true;
        state.focusable = true;
        if (at >= 0) {
            // With single selection, the current row stands for the selected one. Focus is
            // reported for that row alone, and only while the list itself has the keyboard focus.
            state.selected = m_list->currentIndex().row() == at;
            state.focused = state.selected && m_list->hasFocus();
        }
        return state;
    }

    // Lets ListInterface::indexOfChild turn an item back into a row number.
    const QString &entryID() const { return m_entryID; }

private:
    // -1 covers both a destroyed list and an entry no longer listed; the methods that read a row
    // test for it before they touch m_list.
    int index() const { return m_list ? m_list->rows()->indexOf(m_entryID) : -1; }
    QList<Control> controls() const
    {
        const int at = index();
        return at < 0 ? QList<Control>() : m_list->controlsOf(m_list->rows()->row(at));
    }

    QPointer<SiteLibraryList> m_list;
    QString m_entryID;
    // Filled on demand from the const child(), hence mutable.
    mutable AccessibleItems<int> m_buttons;
};

// Row items made once per entry and registered, released with the list's interface.
class RowItems
{
public:
    RowItems() = default;
    // A copy would hold the same IDs and delete the same interfaces a second time in its
    // destructor.
    RowItems(const RowItems &) = delete;
    RowItems &operator=(const RowItems &) = delete;
    ~RowItems()
    {
        // A registered interface stays in Qt's keeping until it is deleted by ID; dropping the
        // hash alone would leave the row items behind.
        for (const QAccessible::Id id : std::as_const(m_ids))
            QAccessible::deleteAccessibleInterface(id);
    }
    QAccessibleInterface *item(const QString &key, const std::function<RowItem *()> &make)
    {
        // make runs only the first time a key is seen. An entry that leaves the list keeps its
        // item, which then reports itself invalid, and finds the same item again if it comes back
        // under the same ID.
        if (!m_ids.contains(key))
            m_ids.insert(key, QAccessible::registerAccessibleInterface(make()));
        return QAccessible::accessibleInterface(m_ids.value(key));
    }

private:
    QHash<QString, QAccessible::Id> m_ids;
};

// Shows assistive tools the model's rows in place of the list's child widgets, which include the
// viewport and the two hidden stamps. Row items are made when asked for and live until this
// interface is destroyed.
class ListInterface : public QAccessibleWidget
{
public:
    explicit ListInterface(SiteLibraryList *list)
        : QAccessibleWidget(list, QAccessible::List)
    {
    }
    int childCount() const override { return list()->rows()->rowCount(); }
    QAccessibleInterface *child(int i) const override
    {
        if (i < 0 || i >= childCount())
            return nullptr;
        // The entry ID is the cache key, so after a reorder child(i) returns the item of the entry
        // now at i, not the one that used to be there.
        const QString id = list()->rows()->entries().at(i).id;
        return m_rows.item(id, [&] { return new RowItem(list(), id); });
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // The cast relies on the role test before it: RowItem is the type that reports ListItem
        // here. Another kind of child with that role would make the cast invalid.
        return child && child->role() == QAccessible::ListItem
                   ? list()->rows()->indexOf(static_cast<const RowItem *>(child)->entryID())
                   : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // x and y are screen coordinates, whereas indexAt works in the viewport's. A point below
        // the last row gives an invalid index and so no child.
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(local);
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    // The cast holds because listFactory creates this interface for a SiteLibraryList and nothing
    // else.
    SiteLibraryList *list() const { return static_cast<SiteLibraryList *>(widget()); }
    mutable RowItems m_rows;
};

// Qt asks installed factories about other objects too; null means this one does not handle the
// object, and the search goes on.
QAccessibleInterface *listFactory(const QString &, QObject *object)
{
    if (auto *list = qobject_cast<SiteLibraryList *>(object))
        return new ListInterface(list);
    return nullptr;
}

} // namespace

SiteLibraryListModel::SiteLibraryListModel(SiteLibraryModel &library, QObject *parent)
    : QAbstractListModel(parent)
    , m_library(library)
{
}

// Replaces the entries and their tag flags, two lists matched by position and so to be given with
// equal lengths. Cached rows are keyed by position as well, so they are cleared inside the reset,
// before views read the model again and could meet a row of the previous list.
void SiteLibraryListModel::setEntries(QList<LibraryUnifiedEntry> entries, QList<bool> hasTags)
{
    beginResetModel();
    m_entries = std::move(entries);
    m_hasTags = std::move(hasTags);
    m_rows.clear();
    endResetModel();
}

// Builds the display row at the first request and reuses it until setEntries clears the cache, so
// a change in the library shows once the entries are set again. The index must be in range. The
// reference points into the cache: copy the row before calling anything that may replace the
// entries.
const SiteLibraryRow &SiteLibraryListModel::row(int index) const
{
    auto found = m_rows.find(index);
    if (found == m_rows.end())
        found = m_rows.insert(index, SiteLibraryRow::make(m_entries.at(index), m_library));
    return *found;
}

// A linear scan that returns the first match, or -1 for an unknown ID. Callers test the result or
// pass it to press, which rejects it.
int SiteLibraryListModel::indexOf(const QString &id) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id == id)
            return i;
    }
    return -1;
}

int SiteLibraryListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would be a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SiteLibraryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_entries.at(index.row()).title;
    return {};
}

Qt::ItemFlags SiteLibraryListModel::flags(const QModelIndex &index) const
{
    // The view's own drag settings are not enough: without this flag on the item, no drag starts.
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled;
}

QStringList SiteLibraryListModel::mimeTypes() const
{
    return {QString::fromLatin1(OrganizationSidebar::itemKeysMime)};
}

// Packs the primary keys of the dragged rows, one per line in UTF-8: keys a and b become "a\nb". A
// key must therefore hold no line break. The caller takes ownership of the returned object, as Qt
// expects here.
QMimeData *SiteLibraryListModel::mimeData(const QModelIndexList &indexes) const
{
    QStringList keys;
    for (const QModelIndex &index : indexes)
        keys.append(m_entries.at(index.row()).primaryKey);
    auto *data = new QMimeData;
    // The keys travel in the application's own type only: a sidebar folder takes nothing else.
    data->setData(QString::fromLatin1(OrganizationSidebar::itemKeysMime),
                  keys.join(u'\n').toUtf8());
    return data;
}

SiteLibraryList::SiteLibraryList(SiteLibraryModel &library, QWidget *parent)
    : QListView(parent)
    , m_library(library)
    , m_rows(new SiteLibraryListModel(library, this))
    , m_badge(new FolderPillBadge({}, {}, this))
    , m_chips(new ScenarioTagChips({}, {}, 4, {}, this))
{
    // Stamps for painting rows: polished now, so that their sizes are those they draw at.
    m_badge->hide();
    m_chips->hide();
    m_badge->ensurePolished();
    m_chips->ensurePolished();
    setModel(m_rows);
    setItemDelegate(new RowDelegate(this));
    // Rows come in two heights; with uniform sizes the view would measure one row and apply its
    // height to the rest.
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // A function-local static runs its initialiser once per process, so further lists do not
    // install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&listFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// Lays out one row from its rectangle, in the same coordinates. Buttons are placed from the right
// edge inwards, then the texts take what is left. For a rectangle of 400 by 64 at the origin with
// no state, the star is at x 10, remove at 366, open at 336 and organize at 306, leaving the texts
// 46 to 290. Parts the row lacks stay null rectangles, which callers test.
SiteLibraryRowGeometry SiteLibraryList::geometryOf(const QRect &rect,
                                                   const SiteLibraryRow &row) const
{
    SiteLibraryRowGeometry g;
    const QRect inner = rect.adjusted(kPad, 4, -kPad, -4);
    const int top = inner.top() + 6;
    g.star = QRect(inner.left(), top, kIcon, kIcon);
    // QRect::right() is the last pixel inside, one less than left plus width, so 1 is added to get
    // the true edge.
    int right = inner.right() + 1;
    // Takes the next slot from the right and leaves a 6 px gap before the one after it. The order
    // of the calls is thus the order of the buttons from right to left.
    const auto slot = [&](int width) {
        right -= width;
        QRect r(right, top, width, kIcon);
        right -= 6;
        return r;
    };
    g.remove = slot(kIcon);
    g.open = slot(kIcon);
    g.organize = slot(kIcon);
    const QString text = stateText(row.state);
    // A labelled state is as wide as its text in the list's font plus 16 px of padding. paintRow
    // draws the label in that same font, so the two must change together.
    if (!text.isEmpty())
        g.state = slot(QFontMetrics(font()).horizontalAdvance(text) + 16);
    else if (row.state != SiteLibraryRow::State::none)
        g.state = slot(kIcon);
    const int textLeft = g.star.right() + 1 + kSpacing;
    const int textRight = right - 10;
    const QFontMetrics titleMetrics(StudioStyle::font(TextStyle::Body, QFont::Medium));
    // A little slack: the painter's metrics may round differently from these.
    const int titleWidth =
        std::min(titleMetrics.horizontalAdvance(row.title) + 4, std::max(0, textRight - textLeft));
    g.title = QRect(textLeft, top, titleWidth, titleMetrics.height());
    // The badge follows the title by 8 px and is centred on its height. The stamp has to hold this
    // row's folder before its size hint is read.
    if (row.badgeFolder) {
        const_cast<FolderPillBadge *>(m_badge)->setFolder(*row.badgeFolder);
        // The hint rounds the name's width; a little more keeps a short name from eliding.
        const QSize size = m_badge->sizeHint() + QSize(2, 0);
        g.badge = QRect(g.title.right() + 1 + 8, top + (g.title.height() - size.height()) / 2,
                        size.width(), size.height());
    }
    g.source = QRect(textLeft, g.title.bottom() + 6, std::max(0, textRight - textLeft), 16);
    if (!row.organization.tags.isEmpty())
        g.chips = QRect(textLeft, g.source.bottom() + 6, std::max(0, textRight - textLeft), 20);
    return g;
}

// Loads the shared chip stamp with a row's tags at the given width. The stamp keeps the last row
// it was given, so painting and hit testing both call this before they draw it or read chip
// positions.
void SiteLibraryList::layoutChips(const SiteLibraryRow &row, int width) const
{
    m_chips->setTags(row.organization.tags, row.activeTag);
    // The chips of the previous row wait for their deferred deletion: they must not be drawn.
    const QList<QAbstractButton *> current = m_chips->chips();
    for (QAbstractButton *chip : m_chips->findChildren<QAbstractButton *>()) {
        if (!current.contains(chip))
            chip->hide();
    }
    // heightForWidth gives zero or less when the layout has no such height, and then the size hint
    // is used.
    m_chips->resize(width, m_chips->heightForWidth(width) > 0 ? m_chips->heightForWidth(width)
                                                              : m_chips->sizeHint().height());
    // Applies the layout at once. The widget is hidden and the callers read chip geometry right
    // after this, without waiting for the event loop.
    m_chips->layout()->activate();
}

// Paints a whole row from geometryOf, in the painter's coordinates. The painter is restored at the
// end because the view goes on to draw other rows with it, and the font, pen and brush are changed
// along the way.
void SiteLibraryList::paintRow(QPainter &painter, const QRect &rect, const SiteLibraryRow &row,
                               bool selected, const QPalette &palette) const
{
    const SiteLibraryRowGeometry g = geometryOf(rect, row);
    painter.save();
    if (selected)
        painter.fillRect(rect.adjusted(4, 1, -4, -1), StudioStyle::field(this));
    painter.setPen(StudioStyle::line(this));
    painter.drawLine(rect.bottomLeft() + QPoint(kPad, 0), rect.bottomRight() - QPoint(kPad, 0));
    const qreal dpr = devicePixelRatioF();
    const auto icon = [&](const QRect &where, const QString &name, const QColor &color,
                          qreal size = 15) {
        const QImage image = FA::render(name, size, color, dpr);
        const QSizeF drawn = QSizeF(image.size()) / dpr;
        // The image is measured in device pixels, so it was divided by the pixel ratio: 30 px at
        // ratio 2 is drawn 15 wide. The added 1 makes up for QRect::center() rounding down: a 24
        // px slot at x 10 has its centre at 22 but reports 21, so a 15 px icon starts at 14.5.
        painter.drawImage(QRectF(where.center().x() - drawn.width() / 2 + 1,
                                 where.center().y() - drawn.height() / 2 + 1, drawn.width(),
                                 drawn.height()),
                          image);
    };
    icon(g.star, row.organization.isFavorite ? u"star.fill"_s : u"star"_s,
         row.organization.isFavorite ? QColor(0xff, 0x95, 0x00) : StudioStyle::secondary(this));

    painter.setPen(palette.color(QPalette::Text));
    painter.setFont(StudioStyle::font(TextStyle::Body, QFont::Medium));
    painter.drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(row.title, Qt::ElideRight, g.title.width()));
    if (row.badgeFolder) {
        m_badge->setFolder(*row.badgeFolder);
        m_badge->resize(g.badge.size());
        // A widget rendered into a painter draws with the painter's font.
        painter.setFont(m_badge->font());
        // The offset is mapped through the painter's device transform so that the stamp lands on
        // the row. DrawChildren alone leaves out the window background, which would cover the
        // selection fill.
        m_badge->render(&painter, painter.deviceTransform().map(g.badge.topLeft()), QRegion(),
                        QWidget::DrawChildren);
    }

    painter.setFont(StudioStyle::font(TextStyle::Caption));
    int x = g.source.left();
    const QColor secondary = StudioStyle::secondary(this);
    // Writes one piece of the source line and moves x past it with a 6 px gap, so the pieces
    // follow one another in the order of the calls. The width is held at zero once x has passed
    // the right end.
    const auto text = [&](const QString &value) {
        const int width = painter.fontMetrics().horizontalAdvance(value);
        painter.setPen(secondary);
        painter.drawText(QRect(x, g.source.top(), std::max(0, g.source.right() - x), 16),
                         Qt::AlignLeft | Qt::AlignVCenter, value);
        x += width + 6;
    };
    if (!row.sourceIcon.isEmpty()) {
        icon(QRect(x, g.source.top(), 16, 16), row.sourceIcon, tintColor(row.sourceTint, palette),
             11);
        x += 20;
        text(row.sourceText);
    }
    if (!row.age.isEmpty()) {
        text(u"·"_s);
        text(row.age);
    }
    if (row.sharing) {
        text(u"·"_s);
        icon(QRect(x, g.source.top(), 16, 16), u"person.2.fill"_s, secondary, 11);
        x += 20;
        text(*row.sharing);
    }
    // Null when the row has no tags. The stamp may still hold another row's chips, so it is laid
    // out for this one just before it is rendered.
    if (!g.chips.isNull()) {
        layoutChips(row, g.chips.width());
        if (!m_chips->chips().isEmpty())
            painter.setFont(m_chips->chips().first()->font());
        m_chips->render(&painter, painter.deviceTransform().map(g.chips.topLeft()), QRegion(),
                        QWidget::DrawChildren);
    }

    const QColor enabled = palette.color(QPalette::Text);
    const QColor disabled = StudioStyle::tertiary(this);
    using State = SiteLibraryRow::State;
    // Progress and synchronize are plain icons, while examine and keepCopy have a text and get a
    // framed button. Progress is only an indicator: controlsOf leaves it out, so it cannot be
    // pressed.
    if (row.state == State::progress) {
        icon(g.state, u"clock"_s, secondary);
    } else if (row.state == State::synchronize) {
        icon(g.state, u"arrow.triangle.2.circlepath"_s, row.stateEnabled ? enabled : disabled);
    } else if (!stateText(row.state).isEmpty()) {
        painter.setPen(StudioStyle::line(this));
        painter.setBrush(StudioStyle::field(this));
        painter.drawRoundedRect(g.state.adjusted(0, 1, 0, -1), 6, 6);
        painter.setPen(palette.color(QPalette::Text));
        painter.setFont(font());
        painter.drawText(g.state, Qt::AlignCenter, stateText(row.state));
    }
    icon(g.organize, u"slider.horizontal.3"_s, enabled);
    icon(g.open, row.openIcon, row.openEnabled ? enabled : disabled);
    icon(g.remove, row.sharedWithMe ? u"person.crop.circle.badge.minus"_s : u"trash"_s,
         row.deleteEnabled ? QColor(0xff, 0x3b, 0x30) : disabled);
    // The ring needs all three conditions: a button chosen by keyboard, focus in the list, and
    // this being the row where it was chosen. focusOutEvent repaints so that the ring goes when
    // focus does.
    if (m_keyboardControl && hasFocus() && row.id == m_keyboardEntry) {
        const QRect button = *m_keyboardControl == Control::star       ? g.star
                             : *m_keyboardControl == Control::badge    ? g.badge
                             : *m_keyboardControl == Control::state    ? g.state
                             : *m_keyboardControl == Control::organize ? g.organize
                             : *m_keyboardControl == Control::open     ? g.open
                                                                       : g.remove;
        FocusRing::paint(painter, QRectF(button).adjusted(-2, -2, 2, 2), 7, palette);
    }
    painter.restore();
}

// Gives a button's place in viewport coordinates. The rectangle is empty for an unknown entry, and
// also for a badge or state that the row does not show.
QRect SiteLibraryList::controlRect(const QString &entryID, Control control) const
{
    const int index = m_rows->indexOf(entryID);
    if (index < 0)
        return {};
    const QRect rect = visualRect(m_rows->index(index));
    const SiteLibraryRow &row = m_rows->row(index);
    const SiteLibraryRowGeometry g = geometryOf(rect, row);
    switch (control) {
    case Control::star:
        return g.star;
    case Control::badge:
        return g.badge;
    case Control::state:
        return g.state;
    case Control::organize:
        return g.organize;
    case Control::open:
        return g.open;
    case Control::remove:
        return g.remove;
    }
    return {};
}

// Returns the centre of the chip showing the tag, in viewport coordinates. There is no point when
// the entry is unknown, has no tags, or has no chip whose text contains the tag.
std::optional<QPoint> SiteLibraryList::chipPoint(const QString &entryID, const QString &tag) const
{
    const int index = m_rows->indexOf(entryID);
    if (index < 0)
        return std::nullopt;
    const SiteLibraryRow &row = m_rows->row(index);
    const SiteLibraryRowGeometry g = geometryOf(visualRect(m_rows->index(index)), row);
    if (g.chips.isNull())
        return std::nullopt;
    layoutChips(row, g.chips.width());
    for (QAbstractButton *chip : m_chips->chips()) {
        if (chip->text().contains(tag))
            return g.chips.topLeft() + chip->geometry().center();
    }
    return std::nullopt;
}

// Returns true when the click landed on a button, the badge or a chip, and viewportEvent then
// keeps the release from QListView. What press returns is not looked at, so a click on a disabled
// button counts as handled too.
bool SiteLibraryList::clickAt(const QModelIndex &index, const QPoint &point)
{
    if (!index.isValid())
        return false;
    // Copies, not references: the calls below change the library, and setEntries would replace
    // both the entry and the cached row while they are in use.
    const LibraryUnifiedEntry entry = m_rows->entries().at(index.row());
    const SiteLibraryRow row = m_rows->row(index.row());
    const SiteLibraryRowGeometry g = geometryOf(visualRect(index), row);
    if (g.star.contains(point)) {
        m_library.organizer().toggleFavorite(entry);
    } else if (!g.badge.isNull() && g.badge.contains(point)) {
        m_library.listing().setSelection(LibrarySidebarItem::folder(row.badgeFolder->id));
    } else if (!g.state.isNull() && g.state.contains(point)) {
        press(index.row(), Control::state);
    } else if (g.organize.contains(point)) {
        press(index.row(), Control::organize);
    } else if (g.open.contains(point)) {
        press(index.row(), Control::open);
    } else if (g.remove.contains(point)) {
        press(index.row(), Control::remove);
    } else if (!g.chips.isNull() && g.chips.contains(point)) {
        layoutChips(row, g.chips.width());
        for (QAbstractButton *chip : m_chips->chips()) {
            // The point is made relative to the stamp first: with the chips at (46, 54), a click
            // at (60, 64) is tested as (14, 10).
            if (chip->geometry().contains(point - g.chips.topLeft())) {
                // The chip's position serves as an index into the tags, which holds only while the
                // chips stand in the same order as the row's tags.
                const qsizetype at = m_chips->chips().indexOf(chip);
                m_library.listing().tapTag(row.organization.tags.at(at));
                return true;
            }
        }
        return false;
    } else {
        return false;
    }
    return true;
}

// Lists the pressable buttons from left to right. Keyboard steps and accessible children both
// follow this order, and press refuses whatever is not in it.
QList<SiteLibraryList::Control> SiteLibraryList::controlsOf(const SiteLibraryRow &row) const
{
    using State = SiteLibraryRow::State;
    QList<Control> shown{Control::star};
    if (row.badgeFolder)
        shown.append(Control::badge);
    if (row.state == State::examine || row.state == State::synchronize ||
        row.state == State::keepCopy)
        shown.append(Control::state);
    shown << Control::organize << Control::open << Control::remove;
    return shown;
}

QString SiteLibraryList::controlName(const SiteLibraryRow &row, Control control)
{
    switch (control) {
    case Control::star:
        return row.organization.isFavorite ? L10n::tr(u"Retirer des favoris"_s)
                                           : L10n::tr(u"Ajouter aux favoris"_s);
    case Control::badge:
        return row.badgeFolder ? row.badgeFolder->name : QString();
    case Control::state:
        return row.state == SiteLibraryRow::State::synchronize
                   ? L10n::tr(u"Synchroniser ce scénario"_s)
                   : stateText(row.state);
    case Control::organize:
        return L10n::tr(u"Classer (dossier, étiquettes, favori)"_s);
    case Control::open:
        return row.openToolTip;
    case Control::remove:
        return row.sharedWithMe ? L10n::tr(u"Quitter ce scénario partagé"_s)
                                : L10n::tr(u"Supprimer ce scénario"_s);
    }
    return {};
}

// Only synchronize, open and remove can be disabled. The other state buttons count as enabled
// whenever they are shown, so this is to be read together with controlsOf.
bool SiteLibraryList::controlEnabled(const SiteLibraryRow &row, Control control)
{
    switch (control) {
    case Control::state:
        return row.state != SiteLibraryRow::State::synchronize || row.stateEnabled;
    case Control::open:
        return row.openEnabled;
    case Control::remove:
        return row.deleteEnabled;
    default:
        return true;
    }
}

// Carries out a button's action for the mouse, the keyboard and assistive tools. Returns false,
// with nothing done, for an index out of range or a button that is hidden or disabled.
bool SiteLibraryList::press(int index, Control control)
{
    if (index < 0 || index >= m_rows->rowCount())
        return false;
    const LibraryUnifiedEntry entry = m_rows->entries().at(index);
    const SiteLibraryRow row = m_rows->row(index);
    // The first test also protects the switch: a badge gets through only if badgeFolder is set,
    // which the badge case then dereferences.
    if (!controlsOf(row).contains(control) || !controlEnabled(row, control))
        return false;
    using State = SiteLibraryRow::State;
    switch (control) {
    case Control::star:
        m_library.organizer().toggleFavorite(entry);
        break;
    case Control::badge:
        m_library.listing().setSelection(LibrarySidebarItem::folder(row.badgeFolder->id));
        break;
    case Control::state:
        // The three actions read entry.record, so a row may carry one of these states only if its
        // entry has a record.
        if (row.state == State::examine)
            m_library.setExamining(entry.record->id);
        else if (row.state == State::synchronize)
            m_library.actions().synchronize(entry.record->id);
        else if (row.state == State::keepCopy)
            m_library.actions().keepCopy(entry.record->id);
        break;
    case Control::organize:
        m_library.organizer().setOrganizingTarget(
            OrganizeTarget{entry.id, entry.title, entry.primaryKey, entry.fallbacks});
        break;
    case Control::open:
        m_library.actions().open(entry);
        break;
    case Control::remove:
        m_library.removal().requestDelete(entry);
        break;
    }
    return true;
}

void SiteLibraryList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Drops the chosen button when the current row changes to another entry, or the ring would
    // come back on the old row later. An entry that keeps its ID keeps the choice. value() gives
    // an empty entry instead of failing if the row is out of range.
    if (!current.isValid() || m_rows->entries().value(current.row()).id != m_keyboardEntry)
        m_keyboardControl.reset();
    QListView::currentChanged(current, previous);
}

void SiteLibraryList::focusOutEvent(QFocusEvent *event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

// Sees the viewport's events before QListView does. Only a left release that clickAt handles is
// kept back; the press has already reached the view, so clicking a button also makes its row
// current.
bool SiteLibraryList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint point = mouse->position().toPoint();
        if (mouse->button() == Qt::LeftButton && clickAt(indexAt(point), point))
            return true;
    } else if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const SiteLibraryRow &row = m_rows->row(index.row());
            const SiteLibraryRowGeometry g = geometryOf(visualRect(index), row);
            QString tip;
            if (g.star.contains(help->pos()))
                tip = row.organization.isFavorite ? L10n::tr(u"Retirer des favoris"_s)
                                                  : L10n::tr(u"Ajouter aux favoris"_s);
            else if (row.state == SiteLibraryRow::State::synchronize &&
                     g.state.contains(help->pos()))
                tip = L10n::tr(u"Synchroniser ce scénario"_s);
            else if (g.organize.contains(help->pos()))
                tip = L10n::tr(u"Classer (dossier, étiquettes, favori)"_s);
            else if (g.open.contains(help->pos()))
                tip = row.openToolTip;
            else if (g.remove.contains(help->pos()))
                tip = row.sharedWithMe ? L10n::tr(u"Quitter ce scénario partagé"_s)
                                       : L10n::tr(u"Supprimer ce scénario"_s);
            if (!tip.isEmpty()) {
                // Escaped because QToolTip shows text that looks like markup as rich text, and a
                // tip may contain such characters.
                QToolTip::showText(help->globalPos(), tip.toHtmlEscaped(), viewport());
                return true;
            }
        }
    }
    return QListView::viewportEvent(event);
}

// Opens the entry under the pointer. The base class is not called, so its own double-click
// handling and signals do not take place.
void SiteLibraryList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        m_library.actions().open(m_rows->entries().at(index.row()));
}

void SiteLibraryList::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    const int key = event->key();
    // The keypad modifier is let through because some platforms set it on arrow keys and the
    // keypad's Enter does too. With another modifier held, the button handling is skipped.
    if (index.isValid() && !(event->modifiers() & ~Qt::KeypadModifier)) {
        const QList<Control> shown = controlsOf(m_rows->row(index.row()));
        // -1 means the row itself. It also results when the chosen button is no longer shown, so
        // the next Right starts again at the star.
        const qsizetype at = m_keyboardControl ? shown.indexOf(*m_keyboardControl) : -1;
        // Left and Right walk the row's buttons; Left past the first is the row again.
        if (key == Qt::Key_Right || key == Qt::Key_Left) {
            // With four buttons, Right goes from -1 to 0 and stops at 3, since min(4, 3) is 3.
            // Left from 0 gives -1 and from the row itself -2; both end up as no button.
            const qsizetype next =
                key == Qt::Key_Right ? std::min<qsizetype>(at + 1, shown.size() - 1) : at - 1;
            m_keyboardControl = next < 0 ? std::nullopt : std::optional<Control>(shown.at(next));
            m_keyboardEntry = m_rows->entries().at(index.row()).id;
            viewport()->update();
            return;
        }
        // The key is used up even when press refuses a disabled button; otherwise Enter would fall
        // through and open the entry.
        if (m_keyboardControl &&
            (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            press(index.row(), *m_keyboardControl);
            return;
        }
        // Escape is taken only while a button is chosen, to go back to the row. A second one
        // reaches the base class.
        if (m_keyboardControl && key == Qt::Key_Escape) {
            m_keyboardControl.reset();
            viewport()->update();
            return;
        }
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && index.isValid()) {
        m_library.actions().open(m_rows->entries().at(index.row()));
        return;
    }
    QListView::keyPressEvent(event);
}

void SiteLibraryList::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard, the menu is the current row's.
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    if (!index.isValid())
        return;
    if (QMenu *menu = contextMenuFor(m_rows->entries().at(index.row()).id))
        menu->popup(event->globalPos());
}

// Builds the menu for one entry and returns it without showing it, or null for an unknown ID. The
// list is its parent, and a later call that finds its entry deletes the menu before making a new
// one.
QMenu *SiteLibraryList::contextMenuFor(const QString &entryID)
{
    const int index = m_rows->indexOf(entryID);
    if (index < 0)
        return nullptr;
    delete m_menu;
    // The menu can stay open while the entries are replaced, so its actions capture their own copy
    // of the entry. org refers to the local row and must not be captured.
    const LibraryUnifiedEntry entry = m_rows->entries().at(index);
    const SiteLibraryRow row = m_rows->row(index);
    const ItemOrganization &org = row.organization;
    auto *menu = new QMenu(this);
    // The menu deletes itself once closed, so m_menu must not be relied on after that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    SiteLibraryModel &library = m_library;
    QAction *open = menu->addAction(FA::icon(u"doc.text"_s), L10n::tr(u"Ouvrir"_s),
                                    [&library, entry] { library.actions().open(entry); });
    open->setEnabled(row.openEnabled);
    menu->addSeparator();
    menu->addAction(FA::icon(org.isFavorite ? u"star.slash"_s : u"star"_s),
                    org.isFavorite ? L10n::tr(u"Retirer des favoris"_s)
                                   : L10n::tr(u"Ajouter aux favoris"_s),
                    [&library, entry] { library.organizer().toggleFavorite(entry); });
    QMenu *move = menu->addMenu(FA::icon(u"folder"_s), L10n::tr(u"Déplacer vers"_s));
    // The current folder is marked with an icon instead of a checkable action. An entry without a
    // folder marks the first item, since an empty folderID equals no folder's id.
    const auto checked = [](bool on) { return on ? FA::icon(u"checkmark"_s) : QIcon(); };
    move->addAction(checked(!org.folderID), L10n::tr(u"Aucun dossier"_s),
                    [&library, entry] { library.organizer().moveToFolder(entry, std::nullopt); });
    move->addSeparator();
    for (const ScenarioOrgFolder &folder :
         library.organization().visibleFolders(library.accountKey())) {
        move->addAction(
            checked(org.folderID == folder.id), menuText(folder.name),
            [&library, entry, id = folder.id] { library.organizer().moveToFolder(entry, id); });
    }
    move->addSeparator();
    move->addAction(FA::icon(u"folder.badge.plus"_s), L10n::tr(u"Nouveau dossier…"_s),
                    [this] { emit newFolderRequested(); });
    menu->addAction(
        FA::icon(u"tag"_s), L10n::tr(u"Classer (dossier et étiquettes)…"_s), [&library, entry] {
            library.organizer().setOrganizingTarget(
                OrganizeTarget{entry.id, entry.title, entry.primaryKey, entry.fallbacks});
        });
    menu->addSeparator();
    QAction *remove = menu->addAction(
        FA::icon(row.sharedWithMe ? u"person.crop.circle.badge.minus"_s : u"trash"_s),
        row.sharedWithMe ? L10n::tr(u"Quitter le partage…"_s) : L10n::tr(u"Supprimer…"_s),
        [&library, entry] { library.removal().requestDelete(entry); });
    remove->setEnabled(row.deleteEnabled);
    return menu;
}

} // namespace lumetra
