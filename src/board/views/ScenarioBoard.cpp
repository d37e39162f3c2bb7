#include "board/views/ScenarioBoard.h"

#include "board/GridColumns.h"
#include "board/views/ActivityCard.h"
#include "board/views/CardControls.h"
#include "board/views/MomentCard.h"
#include "board/views/MomentPlaceholder.h"
#include "board/views/ScenarioGrid.h"
#include "editor/EditorNavigation.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "model/ScenarioEdits.h"
#include "style/ActionLabel.h"
#include "style/FA.h"
#include "style/RefreshWhenShown.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"
#include "style/WindowAppearance.h"
#include "style/WindowEvents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// A wrapped text that asks for the height of its lines at the width it was given: the board's
// layout otherwise keeps the height of one guessed width, and the last line was cut.
class WrappedText : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const int needed = heightForWidth(width());
        if (needed != minimumHeight())
            setMinimumHeight(needed);
    }
};

// A horizontal scroller as tall as its content, inside the editor's vertical scroll.
class HorizontalScroll : public QScrollArea
{
public:
    explicit HorizontalScroll(QWidget *parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QSize content = widget() ? widget()->sizeHint() : QSize();
        return {content.width(), content.height() + horizontalScrollBar()->sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

QString momentKey(const QString &id, int occurrence)
{
    return id + u'#' + QString::number(occurrence);
}

} // namespace

// The coordinate space of the board; it draws the cards' soft shadows beneath them.
class BoardCanvas : public QWidget
{
public:
    BoardCanvas(std::function<QList<MomentCard *>()> cards, std::function<QWidget *()> grid)
        : m_cards(std::move(cards))
        , m_grid(std::move(grid))
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        for (MomentCard *card : m_cards()) {
            const QRectF frame = QRectF(card->geometry()).translated(0, 4);
            if (!card->isVisible() ||
                !event->rect().intersects(frame.toAlignedRect().adjusted(-12, -12, 12, 12)))
                continue;
            // The card covers its shadow but near its rounded corners: only the band around it
            // is filled, as a card is a few screens tall.
            painter.setClipRegion(
                event->region().subtracted(QRegion(card->geometry().adjusted(20, 20, -20, -20))));
            // Black at 7 % spread over 12 points, in a few rings.
            for (int ring = 1; ring <= 4; ++ring) {
                const qreal grow = ring * 3;
                painter.setBrush(QColor(0, 0, 0, 5 - ring));
                painter.drawRoundedRect(frame.adjusted(-grow, -grow, grow, grow), 20 + grow,
                                        20 + grow);
            }
        }
        painter.setClipping(false);
        if (QWidget *grid = m_grid(); grid && grid->isVisible()) {
            // Black at 5 % spread over 10 points, 3 points down.
            const QRectF frame = QRectF(grid->geometry()).translated(0, 3);
            for (int ring = 1; ring <= 4; ++ring) {
                const qreal grow = ring * 2.5;
                painter.setBrush(QColor(0, 0, 0, 5 - ring));
                painter.drawRoundedRect(frame.adjusted(-grow, -grow, grow, grow), 14 + grow,
                                        14 + grow);
            }
        }
    }

private:
    std::function<QList<MomentCard *>()> m_cards;
    std::function<QWidget *()> m_grid;
};

// Drag feedback over the cards: the lifted card and the insertion line. It takes no clicks
// and is the only thing repainted while a drag moves.
class ScenarioBoard::Overlay : public QWidget
{
public:
    Overlay(ScenarioBoard *board, QWidget *parent)
        : QWidget(parent)
        , m_board(board)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_board->paintFeedback(painter);
    }

private:
    ScenarioBoard *m_board;
};

ScenarioBoard::ScenarioBoard(ScenarioBinding &binding, EditorNavigation &navigation,
                             QWidget *parent)
    : QWidget(parent)
    , m_binding(binding)
    , m_navigation(navigation)
{
    setObjectName(u"scenarioBoard"_s);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);

    m_empty = new QWidget(this);
    m_empty->setObjectName(u"boardEmptyState"_s);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(28, 40, 28, 40);
    empty->setSpacing(10);
    empty->setAlignment(Qt::AlignHCenter);
    auto *icon = new FA(u"moment"_s, 30, m_empty);
    empty->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(L10n::tr(u"Votre scénario commence ici"_s), m_empty);
    title->setFont(StudioStyle::font(TextStyle::Title2, QFont::Bold));
    empty->addWidget(title, 0, Qt::AlignHCenter);
    auto *description = new WrappedText(
        L10n::tr(u"Ajoutez un moment, partez d’un modèle ou construisez-le avec l’assistant."_s),
        m_empty);
    WindowAppearance::follow(m_empty, [this, icon, description] {
        icon->setColor(StudioStyle::secondary(m_empty));
        description->setStyleSheet(
            u"color: %1;"_s.arg(StudioStyle::secondary(m_empty).name(QColor::HexArgb)));
    });
    description->setObjectName(u"boardEmptyText"_s);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    // The whole width, centred inside: placed by alignment, it got the width of its hint.
    empty->addWidget(description);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    auto button = [this, buttons](const QString &label, const QString &iconName, bool prominent,
                                  auto action) {
        auto *b = new QPushButton(m_empty);
        ActionLabel::apply(*b, L10n::tr(label), iconName);
        studioButtons(b, prominent);
        b->setMinimumHeight(32);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        m_emptyButtons.append(b);
        return b;
    };
    m_create = button(u"Créer un moment"_s, u"plus"_s, true, [this] { addMoment(); });
    m_create->setObjectName(u"createMoment"_s);
    button(u"Modèles"_s, u"layers"_s, false,
           [this] { m_navigation.requestSheet(EditorNavigation::Sheet::Models); });
    button(u"Assistant IA"_s, u"wand"_s, false, [this] { m_navigation.setShowAssistant(true); });
    empty->addLayout(buttons);
    m_root->addWidget(m_empty);

    m_listHost = new QWidget(this);
    auto *centre = new QHBoxLayout(m_listHost);
    centre->setContentsMargins(0, 0, 0, 0);
    m_root->addWidget(m_listHost);
    m_columns = new HorizontalScroll(this);
    m_columns->setObjectName(u"boardColumns"_s);
    // As the tallest column's height follows the cards built, only what it gains is painted.
    m_columns->setAttribute(Qt::WA_StaticContents);
    m_columns->viewport()->setAttribute(Qt::WA_StaticContents);
    m_root->addWidget(m_columns);
    m_gridScroll = new HorizontalScroll(this);
    m_gridScroll->setObjectName(u"boardGrid"_s);
    m_root->addWidget(m_gridScroll);
    m_root->addStretch(1);

    m_canvas = new BoardCanvas([this] { return m_order; }, [this] { return m_gridView; });
    m_canvas->setObjectName(u"boardCanvas"_s);
    m_canvas->installEventFilter(this);
    m_overlay = new Overlay(this, m_canvas);
    // Shown for a drag only: raised over a board whose cards are being built, it would repaint
    // the whole visible board each time.
    m_overlay->hide();
    m_addMoment = new AddMomentCard(m_canvas);
    connect(m_addMoment, &QAbstractButton::clicked, this, &ScenarioBoard::addMoment);

    // Behind another pane the board catches up once, when it is shown again.
    m_shown = new RefreshWhenShown(this, [this] { refresh(); });
    connect(&m_binding, &ScenarioBinding::changed, m_shown, &RefreshWhenShown::request);
    connect(&m_binding, &ScenarioBinding::readOnlyChanged, this, &ScenarioBoard::refreshReadOnly);
    connect(&m_navigation, &EditorNavigation::boardLayoutChanged, this,
            &ScenarioBoard::applyLayout);
    connect(&m_navigation, &EditorNavigation::focusMomentChanged, this, [this] {
        if (const std::optional<QString> &id = m_navigation.focusMoment())
            reveal(*id);
    });
    for (auto changed : {&BoardMotion::offsetChanged, &BoardMotion::slotChanged,
                         &BoardMotion::afterChanged, &BoardMotion::dragChanged})
        connect(&m_motion, changed, this, &ScenarioBoard::feedbackChanged);

    // Presses, drags and keys reach the cards' children first; the board watches them in its
    // window only.
    WindowEvents::watch(
        this,
        {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease,
         QEvent::LayoutRequest, QEvent::KeyPress},
        [this](QObject *watched, QEvent *event) { return eventFilter(watched, event); });
    applyLayout(m_navigation.boardLayout());
    refreshReadOnly();
}

ScenarioBoard::~ScenarioBoard()
{
    WindowEvents::unwatch(this);
    // The cards clear their frames from the motion as they go, so they go first.
    delete m_canvas;
}

MomentCard *ScenarioBoard::momentCard(const QString &id) const
{
    return m_cardsById.value(momentKey(id, 0));
}

void ScenarioBoard::applyLayout(const QString &layout)
{
    const QString shown = layout == u"list"_s || layout == u"grid"_s ? layout : u"columns"_s;
    cancelDrag();
    m_motion.reset();
    if (shown == m_layout && m_cards)
        return;
    m_layout = shown;
    if (m_columns->widget() == m_canvas)
        m_columns->takeWidget();
    if (m_gridScroll->widget() == m_canvas)
        m_gridScroll->takeWidget();
    m_canvas->setParent(nullptr);
    delete m_cards;
    m_cards = nullptr;
    // The grid's rows leave the drag state's table as they go.
    delete m_gridView;
    m_gridView = nullptr;
    m_addMoment->setVisible(m_layout != u"grid"_s);
    // In columns the canvas grows with the tallest column, and the cards repaint their own edges
    // and shadows as their height changes. The grid does not repaint its shadow, drawn again
    // whenever the canvas is resized.
    m_canvas->setAttribute(Qt::WA_StaticContents, m_layout == u"columns"_s);
    if (m_layout == u"grid"_s) {
        // The grid edits the moments itself: no card is kept behind it.
        for (MomentCard *card : std::as_const(m_cardsById)) {
            card->hide();
            card->deleteLater();
        }
        m_cardsById.clear();
        for (MomentPlaceholder *placeholder : std::as_const(m_placeholdersById)) {
            placeholder->hide();
            placeholder->deleteLater();
        }
        m_placeholdersById.clear();
        auto *row = new QHBoxLayout(m_canvas);
        row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_cards = row;
        m_canvas->setMaximumWidth(QWIDGETSIZE_MAX);
        m_canvas->setMinimumWidth(0);
        m_gridView = new ScenarioGrid(m_binding, &m_motion, m_canvas);
        connect(m_gridView, &ScenarioGrid::addMomentRequested, this, &ScenarioBoard::addMoment);
        connect(m_gridView, &ScenarioGrid::duplicateMomentRequested, this,
                &ScenarioBoard::duplicateMoment);
        connect(m_gridView, &ScenarioGrid::moveMomentRequested, this, &ScenarioBoard::moveMoment);
        connect(m_gridView, &ScenarioGrid::removeMomentRequested, this,
                &ScenarioBoard::askDeleteMoment);
        row->addWidget(m_gridView);
        m_gridScroll->setWidget(m_canvas);
    } else if (m_layout == u"list"_s) {
        auto *list = new QVBoxLayout(m_canvas);
        list->setSpacing(20);
        m_cards = list;
        m_canvas->setMaximumWidth(listMaximumWidth + 56);
        m_canvas->setMinimumWidth(0);
        m_listHost->layout()->addWidget(m_canvas);
    } else {
        auto *row = new QHBoxLayout(m_canvas);
        row->setSpacing(20);
        row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_cards = row;
        m_canvas->setMaximumWidth(QWIDGETSIZE_MAX);
        m_columns->setWidget(m_canvas);
    }
    m_cards->setContentsMargins(28, 6, 28, 20);
    // The old layout's zones go with it; the new ones report when a drag starts.
    for (MomentCard *card : std::as_const(m_order))
        card->clearAllFrames();
    for (MomentPlaceholder *placeholder : std::as_const(m_placeholdersById))
        placeholder->clearFrames();
    m_order.clear();
    m_placed.clear();
    m_shown->request();
}

void ScenarioBoard::refresh()
{
    const Scenario scenario = m_binding.scenario();
    const QList<Moment> moments = scenario.moments();
    const JSONValue *collapsed = scenario.fields.find(u"intentionsCollapsed"_s);
    m_hideDetails = collapsed && collapsed->boolean() && *collapsed->boolean();

    const bool empty = moments.isEmpty();
    m_empty->setVisible(empty);
    m_listHost->setVisible(!empty && m_layout == u"list"_s);
    m_columns->setVisible(!empty && m_layout == u"columns"_s);
    m_gridScroll->setVisible(!empty && m_layout == u"grid"_s);
    if (m_gridView) {
        m_gridView->setContent(moments, m_hideDetails,
                               GridColumns::gridWidth(m_viewport, m_hideDetails));
        return;
    }

    QHash<QString, MomentCard *> kept;
    QHash<QString, MomentPlaceholder *> keptPlaceholders;
    QList<QWidget *> placed;
    QList<MomentCard *> order;
    QHash<QString, int> seen;
    const bool large = scenario.activityCount() > deferAbove;
    for (qsizetype i = 0; i < moments.size(); ++i) {
        const Moment &moment = moments.at(i);
        const QString id = moment.id();
        const QString key = momentKey(id, seen[id]++);
        const CardKey<Moment> cardKey{moment, i, moments.size(), m_hideDetails, 0};
        MomentCard *card = m_cardsById.take(key);
        MomentPlaceholder *placeholder = m_placeholdersById.take(key);
        if (!card && !placeholder) {
            if (large)
                placeholder = makePlaceholder();
            else
                card = makeCard(id);
        }
        // A built card keeps its placeholder, hidden: it marks the card's place in the Tab order
        // and stands in again when the card is far off screen.
        if (placeholder) {
            placeholder->setKey(cardKey);
            keptPlaceholders.insert(key, placeholder);
        }
        if (card) {
            card->setOnDemand(large);
            card->setKey(cardKey);
            kept.insert(key, card);
            order.append(card);
            placed.append(card);
        } else {
            placed.append(placeholder);
        }
    }
    // Hidden with the focus, a card would pass it down the Tab chain and the columns would
    // scroll to wherever that lands; the focus goes to what now stands in its place instead.
    QWidget *focused = QApplication::focusWidget();
    qsizetype focusAt = -1;
    for (MomentCard *gone : std::as_const(m_cardsById)) {
        if (focused && gone->isAncestorOf(focused)) {
            focusAt = m_placed.indexOf(gone);
            focused->clearFocus();
        }
        gone->hide();
        gone->deleteLater();
    }
    for (MomentPlaceholder *gone : std::as_const(m_placeholdersById)) {
        gone->hide();
        gone->deleteLater();
    }
    m_cardsById = kept;
    m_placeholdersById = keptPlaceholders;
    m_order = order;
    if (placed != m_placed) {
        m_placed = placed;
        placeCards();
        chainFocus();
    }
    if (focusAt >= 0) {
        QWidget *place = m_placed.isEmpty()
                             ? static_cast<QWidget *>(m_emptyButtons.first())
                             : m_placed.value(std::min(focusAt, m_placed.size() - 1));
        if (auto *card = qobject_cast<MomentCard *>(place))
            takeFocusPlace(nullptr, card, card->focusChain(), Qt::OtherFocusReason);
        else
            place->setFocus(Qt::OtherFocusReason);
    }
}

void ScenarioBoard::chainFocus()
{
    // The empty state's last button holds the board's place in the window's chain; the cards
    // made since follow it in reading order, for Tab and for assistive tools alike.
    QList<QWidget *> chain{m_emptyButtons.last()};
    for (QWidget *widget : std::as_const(m_placed)) {
        if (auto *card = qobject_cast<MomentCard *>(widget)) {
            card->raise();
            chain << card->focusChain();
        } else {
            chain << widget;
        }
    }
    m_addMoment->raise();
    chain << m_addMoment;
    chainTabStops(chain);
}

MomentCard *ScenarioBoard::makeCard(const QString &id)
{
    auto *card = new MomentCard(m_binding, &m_motion, id, m_canvas);
    connect(card, &MomentCard::removeRequested, this, [this, id] { askDeleteMoment(id); });
    connect(card, &MomentCard::duplicateRequested, this,
            [this, card] { duplicateMoment(card->ref()); });
    connect(card, &MomentCard::moveRequested, this,
            [this, card](int offset) { moveMoment(card->ref(), offset); });
    return card;
}

MomentPlaceholder *ScenarioBoard::makePlaceholder()
{
    auto *placeholder = new MomentPlaceholder(&m_motion, m_canvas);
    connect(placeholder, &MomentPlaceholder::wanted, this,
            [this, placeholder] { want(placeholder); });
    connect(placeholder, &MomentPlaceholder::focused, this,
            [this, placeholder](Qt::FocusReason reason) { realise(placeholder, reason); });
    return placeholder;
}

void ScenarioBoard::want(MomentPlaceholder *placeholder)
{
    m_wanted.append(placeholder);
    if (!m_buildScheduled) {
        m_buildScheduled = true;
        QTimer::singleShot(0, this, &ScenarioBoard::buildWanted);
    }
}

// A column's placeholder is only as tall as an estimate, and the view can lie below it where the
// real card would still reach: a placeholder across the painted band but ending above it is
// wanted too, or its column would stay empty on screen.
void ScenarioBoard::wantColumnsAbove(const QRect &painted)
{
    for (QWidget *placed : std::as_const(m_placed)) {
        auto *placeholder = qobject_cast<MomentPlaceholder *>(placed);
        if (!placeholder || placeholder->isHidden())
            continue;
        const QRect frame = placeholder->geometry();
        if (frame.left() <= painted.right() && frame.right() >= painted.left() &&
            frame.bottom() < painted.top())
            want(placeholder);
    }
}

MomentCard *ScenarioBoard::realise(MomentPlaceholder *placeholder,
                                   std::optional<Qt::FocusReason> focus)
{
    const qsizetype at = m_placed.indexOf(placeholder);
    const QString key = m_placeholdersById.key(placeholder);
    if (at < 0 || key.isEmpty() || !placeholder->key())
        return nullptr;
    MomentCard *card = makeCard(placeholder->key()->value.id());
    card->setOnDemand(true);
    // Placeholders as tall as the activity cards already built keep the card from growing, and
    // the cards below from moving, as its own activities are built.
    for (MomentCard *built : std::as_const(m_order)) {
        if (!built->activityCards().isEmpty()) {
            card->setExpectedActivityHeight(built->expectedActivityHeight());
            break;
        }
    }
    card->setKey(*placeholder->key());
    m_cardsById.insert(key, card);
    fit(card);
    delete m_cards->replaceWidget(placeholder, card);
    m_placed[at] = card;
    m_order.clear();
    for (QWidget *widget : std::as_const(m_placed)) {
        if (auto *built = qobject_cast<MomentCard *>(widget))
            m_order.append(built);
    }
    card->show();
    // Hidden before the focus leaves it, the placeholder would pass the focus on to the next.
    m_chainStale = true;
    if (focus) {
        chainBuilt();
        takeFocusPlace(nullptr, card, card->focusChain(), focus);
    }
    placeholder->hide();
    return card;
}

void ScenarioBoard::chainBuilt()
{
    bool stale = std::exchange(m_chainStale, false);
    for (MomentCard *card : std::as_const(m_order))
        stale = card->chainBuilt() || stale;
    if (m_gridView)
        m_gridView->chainBuilt();
    else if (stale)
        chainFocus();
}

void ScenarioBoard::buildWanted()
{
    m_buildScheduled = false;
    // A card built during a drag would miss the zones registered when it began.
    if (m_dragging) {
        m_wanted.clear();
        return;
    }
    const QList<QPointer<MomentPlaceholder>> wanted = std::exchange(m_wanted, {});
    for (const QPointer<MomentPlaceholder> &placeholder : wanted) {
        if (!placeholder || placeholder->isHidden())
            continue;
        // Its activities on screen are built before the card is first painted, which would
        // paint their placeholders only for them to be built and painted a turn later.
        if (MomentCard *card = realise(placeholder))
            card->buildShownActivities();
    }
    releaseFar();
}

void ScenarioBoard::releaseFar()
{
    QWidget *window = this->window();
    const QSize screen = window->size();
    const QRect near =
        window->rect().adjusted(-farScreens * screen.width(), -farScreens * screen.height(),
                                farScreens * screen.width(), farScreens * screen.height());
    QWidget *focused = QApplication::focusWidget();
    const QList<MomentCard *> built = m_order;
    for (MomentCard *card : built) {
        const QString key = m_cardsById.key(card);
        MomentPlaceholder *placeholder = m_placeholdersById.value(key);
        // What is being edited stays: the focus, a question about one of its activities.
        if (!placeholder || (focused && card->isAncestorOf(focused)) || card->deleteDialog() ||
            near.intersects(QRect(card->mapTo(window, QPoint(0, 0)), card->size())))
            continue;
        placeholder->setMeasuredHeight(card->height());
        fit(placeholder);
        delete m_cards->replaceWidget(card, placeholder);
        m_placed[m_placed.indexOf(card)] = placeholder;
        m_cardsById.remove(key);
        m_order.removeOne(card);
        placeholder->show();
        card->clearAllFrames();
        card->hide();
        card->deleteLater();
        m_chainStale = true;
    }
}

void ScenarioBoard::fit(QWidget *card)
{
    const bool columns = m_layout != u"list"_s;
    if (auto *moment = qobject_cast<MomentCard *>(card))
        moment->setHorizontal(columns);
    else if (auto *placeholder = qobject_cast<MomentPlaceholder *>(card))
        placeholder->setHorizontal(columns);
    if (columns) {
        card->setFixedWidth(columnWidth);
        if (auto *moment = qobject_cast<MomentCard *>(card))
            fixHeight(moment, false);
    } else {
        card->setMinimumWidth(0);
        card->setMaximumWidth(listMaximumWidth);
        if (qobject_cast<MomentCard *>(card)) {
            card->setMinimumHeight(0);
            card->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
}

void ScenarioBoard::fixHeight(MomentCard *card, bool requested)
{
    // Seen from the application's filter, a card's layout request comes before its layout has
    // run: the nested layouts still hold the heights of before (a description grown by its
    // formulas), and the card was fixed to them, squeezing its last lines out of sight.
    if (requested) {
        // Measured again without laying the card out: laid out at its old height, every
        // activity in it was squeezed or stretched, then put back at the new one, and all of
        // the column on screen was painted twice. The card is laid out right after the filter,
        // for the request delivered: the one the measure posts would measure it again, and so
        // on without end.
        forgetNestedHeights(card->layout());
        QCoreApplication::removePostedEvents(card, QEvent::LayoutRequest);
    } else {
        card->layout()->activate();
    }
    const int height = card->layout()->totalHeightForWidth(columnWidth);
    if (height != card->minimumHeight() || height != card->maximumHeight())
        card->setFixedHeight(height);
}

void ScenarioBoard::placeCards()
{
    for (QWidget *card : std::as_const(m_placed))
        m_cards->removeWidget(card);
    m_cards->removeWidget(m_addMoment);
    const bool columns = m_layout != u"list"_s;
    for (QWidget *card : std::as_const(m_placed)) {
        fit(card);
        m_cards->addWidget(card, 0, columns ? Qt::AlignTop : Qt::Alignment());
        card->show();
    }
    if (columns)
        m_addMoment->setFixedWidth(addColumnWidth);
    else {
        m_addMoment->setMinimumWidth(0);
        m_addMoment->setMaximumWidth(listMaximumWidth);
    }
    m_cards->addWidget(m_addMoment, 0, columns ? Qt::AlignTop : Qt::Alignment());
    m_addMoment->show();
    if (!columns)
        static_cast<QVBoxLayout *>(m_cards)->addStretch(0);
}

void ScenarioBoard::forgetNestedHeights(QLayout *layout)
{
    for (int i = 0; QLayoutItem *item = layout->itemAt(i); ++i) {
        if (QLayout *nested = item->layout()) {
            nested->invalidate();
            forgetNestedHeights(nested);
        }
    }
}

bool ScenarioBoard::building() const
{
    return m_buildScheduled ||
           std::any_of(m_order.begin(), m_order.end(),
                       [](const MomentCard *card) { return card->activitiesPending(); });
}

void ScenarioBoard::refreshReadOnly()
{
    const bool readOnly = m_binding.readOnly();
    m_canvas->setEnabled(!readOnly);
    for (QPushButton *button : std::as_const(m_emptyButtons))
        button->setEnabled(!readOnly);
    if (readOnly)
        cancelDrag();
}

bool ScenarioBoard::reveal(const QString &momentId)
{
    QWidget *card = momentCard(momentId);
    MomentPlaceholder *placeholder = m_placeholdersById.value(momentKey(momentId, 0));
    if (!card && placeholder)
        card = realise(placeholder);
    if (m_gridView)
        card = m_gridView->block(momentId);
    if (!card)
        return false;
    // The moment's start is what the teacher looks for: its leading edge and its top go to the
    // view's, however large it is (keeping it merely visible centred a tall moment, showing the
    // middle of its activities).
    if (m_layout == u"columns"_s)
        m_columns->horizontalScrollBar()->setValue(
            card->mapTo(m_columns->widget(), QPoint(0, 0)).x());
    if (m_gridView) {
        // A block is wider than the view: showing all of it would centre it and take the
        // number and title columns off screen. Its start is what the teacher looks for.
        QScrollBar *sideways = m_gridScroll->horizontalScrollBar();
        sideways->setValue(std::min(sideways->value(), card->mapTo(m_canvas, QPoint(0, 0)).x()));
    }
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up); scroll && scroll->widget()) {
            scroll->verticalScrollBar()->setValue(card->mapTo(scroll->widget(), QPoint(0, 0)).y());
            break;
        }
    }
    return true;
}

void ScenarioBoard::addMoment()
{
    if (m_binding.readOnly())
        return;
    const Moment moment = Moment::blank(ScenarioEdits::newMomentTitle(m_binding.scenario()));
    if (m_binding.apply([&](const Scenario &s) { return ScenarioEdits::addMoment(s, moment); }))
        m_navigation.reveal(moment.id());
}

void ScenarioBoard::duplicateMoment(const MomentAddress &moment)
{
    m_binding.apply([&](const Scenario &s) { return ScenarioEdits::duplicateMoment(s, moment); });
}

void ScenarioBoard::moveMoment(const MomentAddress &moment, int offset)
{
    m_binding.apply(
        [&](const Scenario &s) { return ScenarioEdits::shiftMoment(s, moment, offset); });
}

void ScenarioBoard::askDeleteMoment(const QString &id)
{
    if (m_deleteDialog)
        return;
    m_deleteID = id;
    m_deleteDialog = askToDelete(this, L10n::tr(u"Supprimer ce moment et ses activités ?"_s),
                                 u"deleteMomentDialog"_s, [this](bool confirmed) {
                                     const QString target = m_deleteID.value_or(QString());
                                     m_deleteDialog = nullptr;
                                     m_deleteID.reset();
                                     if (confirmed)
                                         m_binding.apply([&](const Scenario &s) {
                                             return ScenarioEdits::deleteMoment(s, target);
                                         });
                                 });
}

void ScenarioBoard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Smaller changes are ignored, so a relayout that moves the width by a fraction stops here.
    if (std::abs(width() - m_viewport) < 1)
        return;
    m_viewport = width();
    if (m_gridView)
        refresh();
}

bool ScenarioBoard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas) {
        if (event->type() == QEvent::Resize)
            m_overlay->setGeometry(m_canvas->rect());
        else if (event->type() == QEvent::Paint && m_layout == u"columns"_s)
            wantColumnsAbove(static_cast<QPaintEvent *>(event)->rect());
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (mouse->button() != Qt::LeftButton || !widget || m_binding.readOnly() ||
            !m_canvas->isAncestorOf(widget))
            return false;
        // A press the child ignored reaches its parents too; the innermost card is the one.
        const QPointF at = m_canvas->mapFromGlobal(mouse->globalPosition());
        if (m_press && m_press->at == at && m_press->receiver &&
            widget->isAncestorOf(m_press->receiver))
            return false;
        for (QWidget *up = widget; up && up != m_canvas; up = up->parentWidget()) {
            // A grid row is dragged by its number only; elsewhere the press goes to its cells.
            if (auto *card = qobject_cast<BoardCard *>(up); card && card->handles(widget)) {
                m_press = Press{card, card->dragItem(), at, widget};
                return false;
            }
        }
        m_press.reset();
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_press || !(mouse->buttons() & Qt::LeftButton))
            return false;
        if (!m_press->card) {
            m_press.reset();
            return false;
        }
        const QPointF at = m_canvas->mapFromGlobal(mouse->globalPosition());
        const QPointF delta = at - m_press->at;
        if (!m_dragging) {
            if (std::hypot(delta.x(), delta.y()) < dragThreshold)
                return false;
            startDrag();
        }
        m_motion.update(m_press->item, at, QSizeF(delta.x(), delta.y()));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_press)
            return false;
        if (!m_dragging) {
            m_press.reset();
            return false;
        }
        const QPointF at = m_canvas->mapFromGlobal(mouse->globalPosition());
        const QPointF delta = at - m_press->at;
        drop(at, QSizeF(delta.x(), delta.y()));
        return true;
    }
    case QEvent::LayoutRequest: {
        // Something inside a card changed size: the card follows if its height changed.
        auto *card = qobject_cast<MomentCard *>(watched);
        if (card && card->parentWidget() == m_canvas && m_layout == u"columns"_s)
            fixHeight(card, true);
        return false;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (m_dragging && key == Qt::Key_Escape) {
            cancelDrag();
            return true;
        }
        // Cards built since the last Tab join the Tab order before it moves the focus.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            chainBuilt();
        return false;
    }
    default:
        return false;
    }
}

void ScenarioBoard::startDrag()
{
    m_dragging = true;
    for (MomentCard *card : std::as_const(m_order))
        card->registerAllFrames(m_canvas);
    for (MomentPlaceholder *placeholder : std::as_const(m_placeholdersById))
        placeholder->registerFrames(m_canvas);
    if (m_gridView)
        m_gridView->registerAllFrames(m_canvas);
    if (auto *button = qobject_cast<QAbstractButton *>(m_press->receiver.data()))
        button->setDown(false);
    BoardCard *card = m_press->card;
    m_lifted = card->grab();
    m_liftedFrame = QRectF(card->mapTo(m_canvas, QPoint(0, 0)), card->size());
    m_backdropRect = m_canvas->visibleRegion().boundingRect();
    m_backdrop = m_canvas->grab(m_backdropRect);
    m_overlay->setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_overlay->raise();
    m_overlay->show();
    m_lastFeedback = QRect();
}

QRect ScenarioBoard::feedbackRect() const
{
    if (!m_motion.drag())
        return {};
    const QPointF shift(m_motion.offset().width(), m_motion.offset().height());
    QRectF covered = m_liftedFrame.united(m_liftedFrame.translated(shift).adjusted(-8, -2, 8, 14));
    if (const std::optional<DropSlot> &slot = m_motion.slot()) {
        const auto frame = m_motion.frames().find(*slot);
        if (frame != m_motion.frames().end())
            covered = covered.united(frame->second.adjusted(-14, -14, 14, 14));
    }
    return covered.toAlignedRect();
}

void ScenarioBoard::feedbackChanged()
{
    const QRect now = feedbackRect();
    m_overlay->update(QRegion(now).united(m_lastFeedback));
    m_lastFeedback = now;
}

void ScenarioBoard::drop(QPointF location, QSizeF translation)
{
    const BoardDrag item = m_press->item;
    m_motion.update(item, location, translation);
    const std::optional<DropSlot> slot = m_motion.slot();
    const bool after = m_motion.after();
    cancelDrag();
    if (!slot)
        return;
    m_binding.apply([&](const Scenario &current) {
        Scenario copy = current;
        return slot->target.apply(item, slot->moment, after, copy) ? copy : current;
    });
}

void ScenarioBoard::cancelDrag()
{
    const bool was = m_dragging;
    m_dragging = false;
    m_press.reset();
    m_motion.reset();
    m_lifted = QPixmap();
    m_backdrop = QPixmap();
    m_overlay->setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (was)
        m_overlay->hide();
}

void ScenarioBoard::paintFeedback(QPainter &painter)
{
    if (!m_motion.drag())
        return;
    if (!m_backdrop.isNull())
        painter.drawPixmap(m_backdropRect.topLeft(), m_backdrop);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF shift(m_motion.offset().width(), m_motion.offset().height());
    if (!m_lifted.isNull()) {
        // The card's place stays reserved, faded, while its lifted copy follows the pointer.
        QColor veil = palette().color(QPalette::Window);
        veil.setAlphaF(0.6);
        QPainterPath place;
        place.addRoundedRect(m_liftedFrame, 14, 14);
        painter.fillPath(place, veil);
        const QRectF lifted = m_liftedFrame.translated(shift);
        for (int i = 1; i <= 7; ++i) {
            QPainterPath shadow;
            shadow.addRoundedRect(lifted.translated(0, 6).adjusted(-i, -i, i, i), 14 + i, 14 + i);
            painter.fillPath(shadow, QColor(0, 0, 0, int(0.22 * 255 / 7 * (8 - i) / 4)));
        }
        painter.setOpacity(0.92);
        painter.drawPixmap(lifted.topLeft(), m_lifted);
        painter.setOpacity(1);
    }
    const std::optional<DropSlot> &slot = m_motion.slot();
    if (!slot || BoardMotion::isOwnSlot(*m_motion.drag(), *slot))
        return;
    const auto frame = m_motion.frames().find(*slot);
    if (frame == m_motion.frames().end())
        return;
    const QRectF zone = frame->second;
    const qreal push = slot->target.kind == BoardDropTarget::Kind::Moment     ? 11.5
                       : slot->target.kind == BoardDropTarget::Kind::Activity ? 7.5
                                                                              : 9.5;
    const bool after = m_motion.after();
    QRectF line;
    if (slot->horizontal) {
        const qreal x = after ? zone.right() + push : zone.left() - push;
        line = QRectF(x - 1.5, zone.top(), 3, zone.height());
    } else {
        const qreal y = after ? zone.bottom() + push : zone.top() - push;
        line = QRectF(zone.left(), y - 1.5, zone.width(), 3);
    }
    QPainterPath capsule;
    capsule.addRoundedRect(line, 1.5, 1.5);
    painter.fillPath(capsule, StudioStyle::accent(this));
}

} // namespace lumetra
