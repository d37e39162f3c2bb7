/*
 * Lays a scenario out as a table: a painted header, a block of rows for each moment and a button
 * for a new one, aligned on column edges worked out from the grid's width. Content enters through
 * ScenarioGrid::setContent, which reuses blocks by key and hands them their moments; a block then
 * fills its own row and lets ActivitySlots match the activity rows. Edits travel the other way: a
 * block applies title and activity edits through the binding, but passes moment operations and
 * activity deletions up to the grid. When blocks or rows change place, the grid sets the Tab order
 * and the stacking order again.
 */
#include "board/views/ScenarioGrid.h"

#include "board/GridMomentSummary.h"
#include "board/views/ActivitySlots.h"
#include "board/views/CardControls.h"
#include "board/views/GridCells.h"
#include "board/views/GridRows.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "style/StudioStyle.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Measuring and painting both take the font from here. The letter spacing widens a title, so a
// width measured without it would come out too small for the text drawn.
QFont headerFont()
{
    QFont font = StudioStyle::font(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.45);
    return font;
}

// Holds a dashed button with padding around it and, for the activities, a line below.
class AddArea : public QWidget
{
public:
    // The layout makes the button a child of this area, whatever parent it was built with. With
    // `stretch` the button fills the row; without it the button keeps its own width at the left
    // and an empty stretch takes the rest.
    AddArea(QWidget *button, QMargins padding, bool stretch, bool line, QWidget *parent)
        : QWidget(parent)
        , m_line(line)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(padding);
        row->addWidget(button, stretch ? 1 : 0);
        if (!stretch)
            row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_line)
            return;
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1),
                         StudioStyle::line(StudioStyle::appearanceOf(palette())));
    }

private:
    bool m_line = false;
};

} // namespace

GridHeader::GridHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"gridHeader"_s);
    // Fills m_edges before a layout can ask for sizeHint(), which reads the last edge and needs
    // the list not to be empty.
    setColumns(GridColumns::forWidth(0, false));
}

void GridHeader::setColumns(const GridColumns &columns)
{
    // The test for empty edges lets the first call through even when the columns asked for equal
    // the default ones.
    if (columns == m_columns && !m_edges.isEmpty())
        return;
    m_columns = columns;
    m_edges = columns.pixelEdges();
    // The last edge is the header's width hint, so new columns must reach the layout as well as
    // the painting.
    updateGeometry();
    update();
}

// One title per column, in the order of the edges. titleBox() reads the edge after its column, so
// the edges must number one more than the titles: 14 for the 13 titles with details, 12 for the 11
// without. A column added here needs its edge in GridColumns too.
QStringList GridHeader::titles() const
{
    QStringList titles{u"#"_s,
                       L10n::tr(u"Titre"_s),
                       L10n::tr(u"Type"_s),
                       L10n::tr(u"Durée"_s),
                       L10n::tr(u"Lieu"_s),
                       L10n::tr(u"Groupe"_s),
                       L10n::tr(u"Sync"_s),
                       L10n::tr(u"Enseignement"_s),
                       L10n::tr(u"Évaluation"_s),
                       u"AIAS"_s};
    if (!m_columns.hideDetails)
        titles << L10n::tr(u"Description"_s) << L10n::tr(u"Consignes pour les élèves"_s);
    // The last column has an empty title, which keeps the count in step with the edges.
    titles << QString();
    // Capitals are made after translation and before measuring, so titleBox() works with the width
    // of the text as drawn.
    for (QString &title : titles)
        title = title.toUpper();
    return titles;
}

QSize GridHeader::sizeHint() const
{
    return {m_edges.last(), QFontMetrics(headerFont()).height() + 14};
}

void GridHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Appearance a = StudioStyle::appearanceOf(palette());
    painter.fillRect(rect(), withAlpha(StudioStyle::primary(a), 0.025));
    painter.fillRect(QRect(0, height() - 1, width(), 1), StudioStyle::line(a));
    const QFont font = headerFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(StudioStyle::secondary(a));
    const QStringList shown = titles();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // The box already leaves room for the whole title where it can, so the text is cut just
        // when even the reduced padding is not enough.
        const QRect box = titleBox(i, shown.at(i));
        painter.drawText(box, (i == 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
                         metrics.elidedText(shown.at(i), Qt::ElideRight, box.width()));
    }
}

QRect GridHeader::titleBox(qsizetype column, const QString &title) const
{
    // A translated title may be longer than its cell was sized for ("DURATION" in 70 points):
    // the padding gives way, on the right up to half of the next title's, before the text is cut.
    constexpr int padding = 8;
    constexpr int narrowest = 2;
    const int width = m_edges.at(column + 1) - m_edges.at(column);
    const int needed = QFontMetrics(headerFont()).horizontalAdvance(title);
    // For a cell 70 wide, a title of 40 gets 8 on both sides. One of 60 gets 5 and 5. One of 80
    // gets 2 on the left and -4 on the right, so its box is 72 wide, runs 4 into the next cell,
    // and the text is still cut.
    const int left = std::clamp((width - needed) / 2, narrowest, padding);
    const int right = std::clamp(width - left - needed, -padding / 2, padding);
    return {m_edges.at(column) + left, 0, width - left - right, height()};
}

// Takes the same font, box and cut as paintEvent(), so the result is the text on screen, with its
// ellipsis if it has one. `column` must be an index into titles().
QString GridHeader::drawnTitle(qsizetype column) const
{
    const QString title = titles().at(column);
    return QFontMetrics(headerFont())
        .elidedText(title, Qt::ElideRight, titleBox(column, title).width());
}

GridMomentBlock::GridMomentBlock(ScenarioBinding &binding, BoardMotion *motion,
                                 const QString &momentId, QWidget *parent)
    : BoardCard(motion, parent)
    , m_binding(binding)
    , m_momentId(momentId)
{
    setObjectName(u"gridMomentBlock"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_row = new GridMomentRow(momentId, this);
    // ref() is read when the signal arrives, not when it is connected, because setContent() can
    // give the block another index in between.
    connect(m_row, &GridMomentRow::titleEdited, this,
            [this](const QString &text) { typeMomentText(m_binding, ref(), u"title"_s, text); });
    // Ends the run of typing that the title edits above belong to, so that later typing is not
    // joined to it.
    connect(m_row, &GridMomentRow::titleEditingFinished, this,
            [this] { m_binding.endTypingBurst(); });
    connect(m_row, &GridMomentRow::duplicateRequested, this, &GridMomentBlock::duplicateRequested);
    connect(m_row, &GridMomentRow::moveRequested, this, &GridMomentBlock::moveRequested);
    connect(m_row, &GridMomentRow::removeRequested, this, &GridMomentBlock::removeRequested);
    m_column->addWidget(m_row);
    ActivitySlots::Hooks hooks;
    // The id is not needed here: a row starts without content and gets it through setKey. As this
    // is the sole source of rows, the casts to GridActivityRow in the other hooks hold.
    hooks.make = [this](const QString &) { return makeRow(); };
    hooks.setKey = [this](BoardCard *row, const CardKey<Activity> &key, const MomentAddress &at) {
        // m_columns is read at the time of the call, so setContent() has to store the new columns
        // before it syncs the rows.
        static_cast<GridActivityRow *>(row)->setKey(key, at, m_columns);
    };
    hooks.focusChain = [](BoardCard *row) {
        return static_cast<GridActivityRow *>(row)->focusChain();
    };
    m_slots = new ActivitySlots(m_binding, m_motion, this, m_column, 1, std::move(hooks));
    m_slots->setPlaceholderOutline(false);
    m_slots->setExpectedHeight(GridActivityRow::minimumHeight + 2 * GridActivityRow::margin);

    m_add = new GridDashedButton(L10n::tr(u"+ Activité"_s), 11, QMargins(10, 3, 10, 3), 4, this);
    m_add->setObjectName(u"gridAddActivity"_s);
    m_add->setToolTip(L10n::tr(u"Déposer une activité ici pour la placer à la fin de ce moment"_s));
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        const MomentAddress at = ref();
        m_binding.apply([&](const Scenario &s) {
            return ScenarioEdits::addActivity(s, at, Activity::blank());
        });
    });
    // The area, padding included, is also the drop zone for the end of the moment, which gives a
    // drag a larger target than the button.
    m_addArea = new AddArea(m_add, QMargins(4, 3, 4, 3), true, true, this);
    m_column->addWidget(m_addArea);
}

BoardDrag GridMomentBlock::dragItem() const { return {m_momentId, std::nullopt}; }

// Compares with the handle itself, so a press elsewhere on the block, such as in the title, does
// not count as taking hold of the moment.
bool GridMomentBlock::handles(const QWidget *pressed) const { return pressed == m_row->handle(); }

// The zones overlap: the first is the whole block with its rows, the second the add area at its
// foot. A point over the add area lies in both.
QList<QPair<DropSlot, QWidget *>> GridMomentBlock::zones()
{
    return {{DropSlot{m_momentId, BoardDropTarget::forMoment(), false}, this},
            {DropSlot{m_momentId, BoardDropTarget::end(), false}, m_addArea}};
}

// The placed rows include placeholders, so activities whose row is not built yet have a frame too.
// The cast relies on both kinds being BoardCards. clearAllFrames() walks the same list.
void GridMomentBlock::registerAllFrames(QWidget *space)
{
    registerFrames(space);
    for (QWidget *row : m_slots->placed())
        static_cast<BoardCard *>(row)->registerFrames(space);
}

void GridMomentBlock::clearAllFrames()
{
    clearFrames();
    for (QWidget *row : m_slots->placed())
        static_cast<BoardCard *>(row)->clearFrames();
}

// Reading clears the flag: a second call gives false until another sync moves rows.
bool GridMomentBlock::takeOrderChanged()
{
    const bool changed = m_orderChanged;
    m_orderChanged = false;
    return changed;
}

void GridMomentBlock::setContent(const Moment &moment, qsizetype index, qsizetype count,
                                 bool hideDetails, double width, const GridColumns &columns)
{
    // An edit elsewhere leaves this moment's storage shared: nothing of the block can change.
    if (m_hasContent && moment.fields.isSharedWith(m_moment.fields) && index == m_index &&
        count == m_count && hideDetails == m_hideDetails && width == m_width &&
        columns == m_columns)
        return;
    // Makes the first call go through whatever the members start as. The values are stored before
    // the row and the slots are filled, because syncRows() and the setKey hook read them from the
    // members.
    m_hasContent = true;
    m_index = index;
    m_moment = moment;
    m_count = count;
    m_hideDetails = hideDetails;
    m_width = width;
    m_columns = columns;
    m_row->setKey({GridMomentSummary::of(moment), index, count, hideDetails, 0});
    // The index counts from 0 and the spoken name from 1: index 2 is announced as moment 3.
    m_add->setAccessibleName(
        L10n::fmt(u"Ajouter une activité au moment %lld"_s, qint64(index + 1)));
    syncRows();
}

void GridMomentBlock::setOnDemand(bool onDemand) { m_slots->setOnDemand(onDemand); }

bool GridMomentBlock::rowsPending() const { return m_slots->pending(); }

void GridMomentBlock::chainBuilt() { m_slots->chainBuilt(); }

// Holds just the rows built so far, so a position in this list need not be the activity's index.
// placedRows() has the placeholders as well.
QList<GridActivityRow *> GridMomentBlock::activityRows() const
{
    QList<GridActivityRow *> rows;
    for (BoardCard *row : m_slots->built())
        rows.append(static_cast<GridActivityRow *>(row));
    return rows;
}

QList<QWidget *> GridMomentBlock::placedRows() const { return m_slots->placed(); }

qsizetype GridMomentBlock::placeholderCount() const { return m_slots->placeholderCount(); }

GridActivityRow *GridMomentBlock::buildRow(qsizetype index)
{
    return static_cast<GridActivityRow *>(m_slots->build(index));
}

GridActivityRow *GridMomentBlock::makeRow()
{
    auto *row = new GridActivityRow(m_binding, m_motion, this);
    connect(row, &GridActivityRow::moveRequested, this, [this, row](int offset) {
        // The address is copied before the edit, so the edit keeps its target whatever applying it
        // does to the row.
        const ActivityAddress target = row->ref();
        m_binding.apply(
            [&](const Scenario &s) { return ScenarioEdits::shiftActivity(s, target, offset); });
    });
    connect(row, &GridActivityRow::duplicateRequested, this, [this, row] {
        const ActivityAddress target = row->ref();
        m_binding.apply(
            [&](const Scenario &s) { return ScenarioEdits::duplicateActivity(s, target); });
    });
    // Deletion is not applied here as the other operations are: it goes up to the grid, which asks
    // for confirmation first.
    connect(row, &GridActivityRow::removeRequested, this,
            [this, row] { emit removeActivityRequested(row->ref()); });
    return row;
}

void GridMomentBlock::syncRows()
{
    // The result can set the flag but not clear it, so a move is remembered until
    // takeOrderChanged() reads it, even if a later sync moves nothing.
    if (m_slots->sync(m_moment.activities(), ref(), m_hideDetails, m_width))
        m_orderChanged = true;
}

void GridMomentBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioStyle::surface(this));
}

// The grid's rounded outline, drawn over the rows: the corners outside it take the colour
// behind the grid, which clips the rows to the rounded shape without clipping each paint.
class ScenarioGrid::Outline : public QWidget
{
public:
    explicit Outline(QWidget *parent)
        : QWidget(parent)
    {
        // The outline covers the whole grid. Without this attribute it would take the clicks meant
        // for the rows, and without the next one a background could be painted over them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        QPainterPath shape;
        shape.addRoundedRect(box, cornerRadius, cornerRadius);
        QPainterPath corners;
        corners.addRect(box);
        // The parent is the grid, so its parent is what shows behind the corners. A grid without a
        // parent falls back to its own palette.
        const QWidget *behind = parentWidget()->parentWidget();
        painter.fillPath(corners.subtracted(shape),
                         (behind ? behind : parentWidget())->palette().color(QPalette::Window));
        QPainterPath outline;
        // A pen 1 wide is centred on its path, so the path runs half a point inside the edge to
        // keep the stroke within the widget. The radius shrinks by the same half, which keeps the
        // curve parallel to the corner.
        outline.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                               cornerRadius - 0.5);
        painter.setPen(
            QPen(withAlpha(StudioStyle::primary(StudioStyle::appearanceOf(palette())), 0.07), 1));
        painter.drawPath(outline);
    }
};

ScenarioGrid::ScenarioGrid(ScenarioBinding &binding, BoardMotion *motion, QWidget *parent)
    : QWidget(parent)
    , m_binding(binding)
    , m_motion(motion)
{
    setObjectName(u"scenarioGrid"_s);
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_header = new GridHeader(this);
    m_stack->addWidget(m_header);
    m_addMoment = new GridDashedButton(L10n::tr(u"+ Ajouter un moment"_s), 12,
                                       QMargins(14, 6, 14, 6), 6, this);
    m_addMoment->setObjectName(u"gridAddMoment"_s);
    connect(m_addMoment, &QAbstractButton::clicked, this, &ScenarioGrid::addMomentRequested);
    m_addArea = new AddArea(m_addMoment, QMargins(12, 10, 12, 10), false, false, this);
    m_stack->addWidget(m_addArea);
    // Takes the height left over, so that the blocks are not stretched when the grid is taller
    // than its content.
    m_stack->addStretch(1);
    // Kept out of the layout, as it lies over the rows; resizeEvent() gives it its size.
    m_outline = new Outline(this);
}

// An open dialog is cut off from the grid first, so that closing it during destruction does not
// call back into an object that is going away.
ScenarioGrid::~ScenarioGrid()
{
    // The rows clear their frames from the motion as they go.
    if (m_deleteDialog)
        m_deleteDialog->disconnect(this);
}

// When moments share an id, this finds the first of them in stored order; null when there is none.
GridMomentBlock *ScenarioGrid::block(const QString &momentId) const
{
    return m_blocks.value(momentId + u"#0"_s);
}

void ScenarioGrid::setContent(const QList<Moment> &moments, bool hideDetails, double width)
{
    // Compared before the members take the new values, or the difference would be lost.
    const bool layoutChanged = hideDetails != m_hideDetails || width != m_width;
    m_hideDetails = hideDetails;
    m_width = width;
    m_columns = GridColumns::forWidth(width, hideDetails);
    m_header->setColumns(m_columns);
    setFixedWidth(int(std::lround(width)));

    QHash<QString, GridMomentBlock *> kept;
    QList<GridMomentBlock *> order;
    QHash<QString, int> seen;
    bool rowsMoved = false;
    // The total over all moments decides whether rows are built on demand, so many small moments
    // count as much as one large one. A missing list, or a value that is not an array, counts as
    // 0.
    qsizetype activities = 0;
    for (const Moment &moment : moments) {
        const JSONValue *list = moment.fields.find(u"activities"_s);
        activities += list && list->array() ? list->array()->size() : 0;
    }
    for (qsizetype i = 0; i < moments.size(); ++i) {
        const Moment &moment = moments.at(i);
        const QString id = moment.id();
        // The number tells apart moments with the same id: two moments "a" get the keys "a#0" and
        // "a#1", so each has its own block and neither replaces the other in the hash.
        const QString key = id + u'#' + QString::number(seen[id]++);
        // Taking the block out leaves in m_blocks just those whose moment is gone, which the loop
        // further down removes.
        GridMomentBlock *block = m_blocks.take(key);
        if (!block) {
            block = new GridMomentBlock(m_binding, m_motion, id, this);
            connect(block, &GridMomentBlock::duplicateRequested, this,
                    [this, block] { emit duplicateMomentRequested(block->ref()); });
            connect(block, &GridMomentBlock::moveRequested, this,
                    [this, block](int offset) { emit moveMomentRequested(block->ref(), offset); });
            connect(block, &GridMomentBlock::removeRequested, this,
                    [this, block] { emit removeMomentRequested(block->momentId()); });
            connect(block, &GridMomentBlock::removeActivityRequested, this,
                    &ScenarioGrid::askDeleteActivity);
        }
        // Set before the content, because the sync that places the rows runs inside setContent().
        block->setOnDemand(activities > deferAbove);
        block->setContent(moment, i, moments.size(), hideDetails, width, m_columns);
        // The call stands on the left so that it runs for each block. The other way round, a true
        // rowsMoved would skip it, and the flag left set would cause a needless chainFocus() next
        // time.
        rowsMoved = block->takeOrderChanged() || rowsMoved;
        kept.insert(key, block);
        order.append(block);
    }
    for (GridMomentBlock *gone : std::as_const(m_blocks)) {
        // Hidden at once because deleteLater() waits for the event loop. The delay matters when
        // the change began in a signal from one of the block's own widgets, which must outlive the
        // call.
        gone->hide();
        gone->deleteLater();
    }
    m_blocks = kept;
    if (order != m_order) {
        for (GridMomentBlock *block : std::as_const(order))
            m_stack->removeWidget(block);
        for (qsizetype i = 0; i < order.size(); ++i) {
            // Place 0 is the header's. Blocks on their way out are still in the stack and get
            // pushed behind the ones inserted here; being hidden, they take no room.
            m_stack->insertWidget(int(1 + i), order.at(i));
            // A widget created under a parent that is already visible starts hidden.
            order.at(i)->show();
        }
        m_order = order;
        rowsMoved = true;
    }
    // An update that moves nothing and keeps the layout skips this, and with it the walk along the
    // focus chain.
    if (rowsMoved || layoutChanged)
        chainFocus();
    m_outline->raise();
}

void ScenarioGrid::chainFocus()
{
    // New rows join the end of the window's focus chain and of their parent's children, which
    // assistive tools read as the order; both follow the reading order instead.
    // The rows waiting for their place go first, so their stale marks do not move them later.
    chainBuilt();
    QList<QWidget *> chain;
    for (GridMomentBlock *block : std::as_const(m_order)) {
        // raise() puts a widget last among its parent's children, so raising them one after
        // another in reading order leaves them in that order.
        block->raise();
        chain << block->momentRow()->focusChain();
        for (QWidget *row : block->placedRows()) {
            row->raise();
            // A built row brings its own list of Tab stops. A placeholder is a single stop, which
            // keeps the keyboard's way to a row not built yet.
            if (auto *built = qobject_cast<GridActivityRow *>(row))
                chain << built->focusChain();
            else
                chain << row;
        }
        block->addActivityButton()->raise();
        chain << block->addActivityButton();
    }
    m_addArea->raise();
    chain << m_addMoment;
    chainTabStops(chain);
    // The blocks raised above now lie over the outline, so it has to come last.
    m_outline->raise();
}

// Gives rows built since the last call their place in the Tab order without setting the whole
// chain again.
void ScenarioGrid::chainBuilt()
{
    for (GridMomentBlock *block : std::as_const(m_order))
        block->chainBuilt();
}

bool ScenarioGrid::rowsPending() const
{
    return std::any_of(m_order.cbegin(), m_order.cend(),
                       [](const GridMomentBlock *block) { return block->rowsPending(); });
}

void ScenarioGrid::registerAllFrames(QWidget *space)
{
    for (GridMomentBlock *block : std::as_const(m_order))
        block->registerAllFrames(space);
}

void ScenarioGrid::clearAllFrames()
{
    for (GridMomentBlock *block : std::as_const(m_order))
        block->clearAllFrames();
}

void ScenarioGrid::askDeleteActivity(const ActivityAddress &activity)
{
    // One question at a time: a request made while the dialog is open is dropped, and
    // m_pendingDelete keeps the activity first asked about.
    if (m_deleteDialog)
        return;
    m_pendingDelete = activity;
    m_deleteDialog = askToDelete(this, L10n::tr(u"Supprimer cette activité ?"_s),
                                 u"deleteActivityDialog"_s, [this](bool confirmed) {
                                     // The target is copied and the state reset before the edit is
                                     // applied, so the grid is ready for another question by then.
                                     // Cancelling resets it as well.
                                     const std::optional<ActivityAddress> target = m_pendingDelete;
                                     m_deleteDialog = nullptr;
                                     m_pendingDelete.reset();
                                     // By the id first asked about: a shift of the list meanwhile
                                     // still deletes that one.
                                     if (confirmed && target)
                                         m_binding.apply([&](const Scenario &s) {
                                             return ScenarioEdits::deleteActivity(s, *target);
                                         });
                                 });
}

void ScenarioGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_outline->setGeometry(rect());
}

void ScenarioGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), StudioStyle::surface(this));
}

} // namespace lumetra
