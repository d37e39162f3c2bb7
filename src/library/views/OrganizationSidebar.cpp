/*
 * Shows the library's fixed entries, the visible folders and the tags as rows of one list, and
 * turns clicks, drops and context menus into selection changes or host callbacks. Rows carry their
 * kind, value and count in item data roles, which itemOf, the delegate and the drop handling read
 * back. The list is refilled from scratch when the store, account, counts or tags change. The
 * selection therefore lives in m_selection, not in the list, and is highlighted again after a
 * refill. A flag keeps the list's own signals during such updates from being taken for user
 * choices.
 */
#include "library/views/OrganizationSidebar.h"

#include "library/OrganizationText.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"

#include <QActionGroup>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

constexpr int kKindRole = Qt::UserRole;
constexpr int kValueRole = Qt::UserRole + 1;
constexpr int kCountRole = Qt::UserRole + 2;
// Section titles carry no kind.
constexpr int kSectionKind = -1;

// Gives nothing for a null row, such as a click below the last one, and for a section title, so
// callers need a single check for both.
std::optional<LibrarySidebarItem> itemOf(const QListWidgetItem *row)
{
    if (!row || row->data(kKindRole).toInt() == kSectionKind)
        return std::nullopt;
    return LibrarySidebarItem{LibrarySidebarItem::Kind(row->data(kKindRole).toInt()),
                              row->data(kValueRole).toString()};
}

// Draws the count at the trailing edge of each row and the section titles in small caps.
class SidebarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (index.data(kKindRole).toInt() == kSectionKind) {
            painter->save();
            painter->setFont(StudioStyle::font(TextStyle::Caption, QFont::DemiBold));
            painter->setPen(StudioStyle::secondary(option.widget));
            painter->drawText(option.rect.adjusted(10, 0, -8, -3), Qt::AlignLeft | Qt::AlignBottom,
                              index.data(Qt::DisplayRole).toString());
            painter->restore();
            return;
        }
        // Works on a copy because the option is const and the base class must see a changed state
        // and a narrower rectangle.
        QStyleOptionViewItem copy = option;
        const QVariant count = index.data(kCountRole);
        const QString text =
            count.isValid() ? LibrarySidebarCounts::text(count.toInt()) : QString();
        // The 12 extra pixels keep the count clear of the label and the edge. A row without a
        // count text reserves nothing, so its label has the full width.
        const int countWidth = text.isEmpty() ? 0 : option.fontMetrics.horizontalAdvance(text) + 12;
        // A sidebar's selection: a rounded accent tint under the whole row, text unchanged.
        if (option.state & QStyle::State_Selected) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            QColor tint = StudioStyle::accent(option.widget);
            tint.setAlphaF(0.2f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tint);
            painter->drawRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 6, 6);
            painter->restore();
        }
        // With these flags left on, the base class would draw its own highlight and focus frame
        // over the tint.
        copy.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        // Shortens the label's area by the count's width, so a long name is elided before it
        // reaches the count.
        copy.rect.adjust(4, 0, -countWidth, 0);
        QStyledItemDelegate::paint(painter, copy, index);
        if (text.isEmpty())
            return;
        painter->save();
        painter->setPen(StudioStyle::secondary(option.widget));
        // In a row 200 pixels wide starting at 0, with a 20 pixel count, countWidth is 32: the box
        // starts at 199 - 32 = 167 and is 24 wide, which leaves about 8 pixels at the edge.
        const QRect countRect(option.rect.right() - countWidth, option.rect.top(), countWidth - 8,
                              option.rect.height());
        painter->drawText(countRect, Qt::AlignRight | Qt::AlignVCenter, text);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Heights are fixed by kind; the extra 2 pixels of a section title go with its text being
        // drawn at the bottom.
        size.setHeight(index.data(kKindRole).toInt() == kSectionKind ? 30 : 28);
        return size;
    }
};

// A list that accepts dragged library items on folder rows and nowhere else. The drag handlers do
// not call the base class, so a drop never changes the list's own rows; the sidebar's callback
// does the work.
class SidebarList : public QListWidget
{
public:
    SidebarList(OrganizationSidebar *sidebar, QWidget *parent)
        : QListWidget(parent)
        , m_sidebar(sidebar)
    {
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DropOnly);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // Accepted by format alone, as the pointer may enter over any row; without this acceptance
        // no move events would follow. The row is checked on each move.
        if (carriesKeys(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        const std::optional<LibrarySidebarItem> target =
            itemOf(itemAt(event->position().toPoint()));
        if (carriesKeys(event->mimeData()) && target &&
            target->kind == LibrarySidebarItem::Kind::Folder)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent *event) override
    {
        const std::optional<LibrarySidebarItem> target =
            itemOf(itemAt(event->position().toPoint()));
        // Checked again at the drop, since the decision rests on the row under the pointer now,
        // not on an earlier move.
        if (!target || target->kind != LibrarySidebarItem::Kind::Folder ||
            !carriesKeys(event->mimeData())) {
            event->ignore();
            return;
        }
        // The payload is UTF-8 text with one key per line; "a\nb\n" gives "a" and "b", as empty
        // parts are skipped.
        const QStringList texts =
            QString::fromUtf8(
                event->mimeData()->data(QString::fromLatin1(OrganizationSidebar::itemKeysMime)))
                .split(u'\n', Qt::SkipEmptyParts);
        // The drop is accepted only if the host reports success, so the drag source can tell a
        // refused drop from a completed one.
        if (m_sidebar->dropOntoFolder(target->value, texts))
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    static bool carriesKeys(const QMimeData *data)
    {
        return data->hasFormat(QString::fromLatin1(OrganizationSidebar::itemKeysMime));
    }

    OrganizationSidebar *m_sidebar;
};

// The colour is passed to the rendering itself, so a folder icon has to be made anew for a
// different colour.
QIcon tinted(const QString &icon, const QColor &color)
{
    const qreal ratio = 2;
    return QIcon(QPixmap::fromImage(FA::render(icon, 14, color, ratio)));
}

} // namespace

OrganizationSidebar::OrganizationSidebar(OrganizationStore &organization, QWidget *parent)
    : QWidget(parent)
    , m_organization(organization)
{
    setAutoFillBackground(true);
    WindowAppearance::tint(this, QPalette::Window, &StudioStyle::surface);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 6);
    column->setSpacing(4);
    m_list = new SidebarList(this, this);
    m_list->setObjectName(u"organizationSidebar"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setItemDelegate(new SidebarDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(16, 16));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setFont(StudioStyle::font(TextStyle::Body));
    WindowAppearance::tint(m_list, QPalette::Base, &StudioStyle::surface);
    column->addWidget(m_list, 1);

    m_newFolder = new QToolButton(this);
    m_newFolder->setObjectName(u"newFolder"_s);
    m_newFolder->setAutoRaise(true);
    m_newFolder->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_newFolder->setIcon(FA::icon(u"folder_plus"_s));
    m_newFolder->setText(L10n::tr(u"Nouveau dossier"_s));
    m_newFolder->setToolTip(L10n::tr(u"Nouveau dossier"_s));
    column->addWidget(m_newFolder, 0, Qt::AlignLeft);
    connect(m_newFolder, &QToolButton::clicked, this, [this] {
        // The callback is looked up at the click, so the host may set it after construction.
        if (onCreateFolder)
            onCreateFolder();
    });

    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        // Clearing, refilling and highlighting also change the current row; without this check a
        // refill would overwrite the user's selection.
        if (m_rebuilding)
            return;
        const std::optional<LibrarySidebarItem> chosen = itemOf(current);
        if (!chosen) {
            // The current row is gone or is a section title, so the highlight returns to the
            // stored selection, which stays as it was.
            highlightSelection();
            return;
        }
        setSelection(chosen);
    });
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const std::optional<LibrarySidebarItem> target = itemOf(m_list->itemAt(at));
        if (!target || target->kind != LibrarySidebarItem::Kind::Folder)
            return;
        // The position is relative to the viewport, not to the list widget, and must be mapped
        // from there. A folder the store no longer knows gives no menu.
        if (QMenu *menu = folderMenu(target->value))
            menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    connect(&m_organization, &OrganizationStore::archiveChanged, this,
            &OrganizationSidebar::rebuild);
    rebuild();
}

void OrganizationSidebar::setSelection(const std::optional<LibrarySidebarItem> &selection)
{
    // An empty selection and the "all" entry highlight the same row but are different values here,
    // so going from one to the other still emits the signal.
    if (m_selection == selection)
        return;
    m_selection = selection;
    // Highlighted before the signal, so listeners find the list and the stored selection in
    // agreement. When the change came from a click the row is already current and this changes
    // nothing.
    highlightSelection();
    emit selectionChanged(m_selection);
}

void OrganizationSidebar::setAccountKey(const std::optional<QString> &accountKey)
{
    if (m_accountKey == accountKey)
        return;
    m_accountKey = accountKey;
    // The account decides which folders the store returns, so the rows have to be fetched again.
    rebuild();
}

void OrganizationSidebar::setCounts(const LibrarySidebarCounts &counts)
{
    if (m_counts == counts)
        return;
    m_counts = counts;
    rebuild();
}

void OrganizationSidebar::setTags(const QList<OrganizationStore::TagCount> &tags)
{
    if (m_tags == tags)
        return;
    m_tags = tags;
    rebuild();
}

// Searches the rows in order and returns the first match, or null when the item has no row, as for
// a deleted folder. The pointer is good until the next rebuild, which deletes the rows.
QListWidgetItem *OrganizationSidebar::row(const LibrarySidebarItem &item) const
{
    const bool isTag = item.kind == LibrarySidebarItem::Kind::Tag;
    const QString tagKey = isTag ? OrganizationText::tagKey(item.value) : QString();
    for (int i = 0; i < m_list->count(); ++i) {
        const std::optional<LibrarySidebarItem> shown = itemOf(m_list->item(i));
        if (!shown || shown->kind != item.kind)
            continue;
        // Tags match by key, so a selected "élève" finds a row spelled "Eleve"; other kinds must
        // match exactly.
        if (isTag ? OrganizationText::tagKey(shown->value) == tagKey : shown->value == item.value)
            return m_list->item(i);
    }
    return nullptr;
}

bool OrganizationSidebar::dropOntoFolder(const QString &folderID, const QStringList &texts)
{
    // An unset callback counts as a refused drop.
    return onDropOntoFolder && onDropOntoFolder(folderID, texts);
}

QMenu *OrganizationSidebar::folderMenu(const QString &folderID)
{
    const std::optional<ScenarioOrgFolder> folder = m_organization.folder(folderID);
    if (!folder)
        return nullptr;
    // A menu from an earlier call is released here, so callers must not hold on to a returned
    // menu. Deleting later rather than at once lets a menu that is still handling an event finish.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_menu->addAction(L10n::tr(u"Renommer…"_s)), &QAction::triggered, this,
            [this, folder = *folder] {
                if (onRenameFolder)
                    onRenameFolder(folder);
            });
    QMenu *colors = m_menu->addMenu(L10n::tr(u"Couleur"_s));
    auto *group = new QActionGroup(colors);
    for (FolderColor color : allFolderColors()) {
        QAction *action = colors->addAction(tinted(u"folder"_s, folderDisplayColor(color)),
                                            folderColorLabel(color));
        action->setCheckable(true);
        action->setChecked(color == folder->color);
        // The colour's name travels with the action, so an entry can be identified without its
        // translated label.
        action->setData(folderColorName(color));
        group->addAction(action);
        // Recolouring goes straight to the store, while renaming and deleting are handed to the
        // host.
        connect(action, &QAction::triggered, this,
                [this, id = folder->id, color] { m_organization.setFolderColor(id, color); });
    }
    m_menu->addSeparator();
    connect(m_menu->addAction(L10n::tr(u"Supprimer le dossier…"_s)), &QAction::triggered, this,
            [this, folder = *folder] {
                if (onDeleteFolder)
                    onDeleteFolder(folder);
            });
    return m_menu;
}

void OrganizationSidebar::rebuild()
{
    m_rebuilding = true;
    // This deletes the rows together with their data, so row pointers obtained before are invalid
    // from here on.
    m_list->clear();
    auto section = [&](const QString &title) {
        // Passing the list as parent appends the row and gives the list ownership.
        auto *row = new QListWidgetItem(title, m_list);
        row->setData(kKindRole, kSectionKind);
        // With no flags the title can be neither selected nor made current, so clicks and arrow
        // keys pass it by.
        row->setFlags(Qt::NoItemFlags);
    };
    auto add = [&](const LibrarySidebarItem &item, const QString &text, const QIcon &icon,
                   std::optional<int> count) {
        auto *row = new QListWidgetItem(icon, text, m_list);
        row->setData(kKindRole, int(item.kind));
        row->setData(kValueRole, item.value);
        // Left unset when there is no count, which the delegate sees as an invalid value and draws
        // nothing for.
        if (count)
            row->setData(kCountRole, *count);
        row->setToolTip(text.toHtmlEscaped());
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    };
    add(LibrarySidebarItem::all(), L10n::tr(u"Tous les scénarios"_s), FA::icon(u"library"_s),
        m_counts.all);
    add(LibrarySidebarItem::favorites(), L10n::tr(u"Favoris"_s), FA::icon(u"star"_s),
        m_counts.favorites);
    add(LibrarySidebarItem::shared(), L10n::tr(u"Partagés"_s), FA::icon(u"collaborate"_s),
        m_counts.shared);

    // Folders come from the store at each rebuild, while counts and tags are the values last
    // handed in by the host; a folder without an entry in the counts gets 0.
    const QList<ScenarioOrgFolder> folders = m_organization.visibleFolders(m_accountKey);
    if (!folders.isEmpty())
        section(L10n::tr(u"Dossiers"_s));
    for (const ScenarioOrgFolder &folder : folders) {
        add(LibrarySidebarItem::folder(folder.id), folder.name,
            tinted(u"folder"_s, folderDisplayColor(folder.color)),
            m_counts.folders.value(folder.id, 0));
    }
    if (!m_tags.isEmpty())
        section(L10n::tr(u"Étiquettes"_s));
    for (const OrganizationStore::TagCount &tag : std::as_const(m_tags))
        add(LibrarySidebarItem::tag(tag.tag), tag.tag, FA::icon(u"tag"_s), tag.count);
    m_rebuilding = false;
    // Called after the fill because it lowers the same flag when it ends; called midway it would
    // leave the rest of the fill unguarded.
    highlightSelection();
}

void OrganizationSidebar::highlightSelection()
{
    m_rebuilding = true;
    // With no selection stored, the row for the whole library is shown as chosen, but m_selection
    // stays empty.
    const LibrarySidebarItem shown = m_selection.value_or(LibrarySidebarItem::all());
    QListWidgetItem *target = row(shown);
    // A selected folder or tag that has no row gives null here: nothing is highlighted, yet the
    // selection is kept and lights up again if the row returns.
    m_list->setCurrentItem(target);
    if (!target)
        m_list->clearSelection();
    m_rebuilding = false;
}

} // namespace lumetra
