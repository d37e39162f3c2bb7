/*
 * Builds the widget that shows one moment of the scenario, and a second, hand-painted button for
 * adding a moment. Data comes in through setKey: an equal key is dropped, and a different one
 * makes refresh write the texts, totals and labels and pass the activities to ActivitySlots, which
 * calls back into makeCard for their cards. Edits go the other way, either into the binding or out
 * as a signal, and none of the handlers changes m_key itself. The refresh methods and
 * syncActivities read m_key without checking it, so they must run only after a key has been set.
 */
#include "board/views/MomentCard.h"

#include "board/views/ActivityCard.h"
#include "board/views/ActivitySlots.h"
#include "board/views/CardControls.h"
#include "board/views/CardPresence.h"
#include "board/views/CardRepaints.h"
#include "editor/BoardFigures.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "richtext/views/ExpandableText.h"
#include "style/ActionLabel.h"
#include "style/FA.h"
#include "style/FocusRing.h"
#include "style/GrowingTextEdit.h"
#include "style/LazyTextField.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"
#include "style/TypeStrip.h"
#include "style/WindowAppearance.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// HexArgb writes the alpha into the style sheet as well; plain name() would give #RRGGBB and turn
// a translucent colour opaque.
QString secondaryStyle(const QWidget *widget)
{
    return u"color: %1;"_s.arg(StudioStyle::secondary(widget).name(QColor::HexArgb));
}

} // namespace

// Builds the widgets once and leaves them without scenario content until the first setKey. The
// edit handlers call ref() when they run instead of capturing an address here, so an edit made
// after the moment has been moved carries the index of the latest key.
MomentCard::MomentCard(ScenarioBinding &binding, BoardMotion *motion, const QString &momentId,
                       QWidget *parent)
    : BoardCard(motion, parent)
    , m_binding(binding)
    , m_momentId(momentId)
{
    setObjectName(u"momentCard"_s);
    // Found by the field assistant of any field inside, walking up its ancestors.
    setProperty("fieldAIMomentID", momentId);
    CardPresence::attach(this, momentId, 20);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(16);

    m_strip = new TypeStrip({}, 6, this);
    m_column->addWidget(m_strip);

    // A widget and not just a layout, because a tooltip needs a widget to belong to. Children
    // without a tooltip of their own show this one, as Qt passes the tooltip event up to the
    // parent.
    auto *header = new QWidget(this);
    header->setToolTip(L10n::tr(u"Glisser pour déplacer le moment"_s));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(6);
    auto *grip = new QHBoxLayout();
    grip->setSpacing(5);
    grip->setContentsMargins(0, 3, 0, 3);
    auto *gripIcon = new FA(u"grip"_s, 12, header);
    grip->addWidget(gripIcon);
    auto *label = new QLabel(L10n::tr(u"MOMENT"_s), header);
    QFont small = StudioStyle::font(10, QFont::Bold);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(small);
    grip->addWidget(label);
    grip->addStretch(1);
    titles->addLayout(grip);
    m_title =
        new LazyTextField(L10n::tr(u"Titre du moment"_s),
                          StudioStyle::font(TextStyle::Headline, QFont::DemiBold), 1, 4, 4, header);
    m_title->setObjectName(u"momentTitle"_s);
    m_title->setOneLine(true);
    joinEditor(m_title);
    connect(m_title, &LazyTextField::textEdited, this,
            [this](const QString &text) { typeMomentText(m_binding, ref(), u"title"_s, text); });
    // The signal comes with true when editing starts and false when it ends. Only the end closes
    // the typing burst, so nothing here splits it between keystrokes.
    connect(m_title, &LazyTextField::editingChanged, this, [this](bool editing) {
        if (!editing)
            m_binding.endTypingBurst();
    });
    titles->addWidget(m_title);
    headerRow->addLayout(titles, 1);

    m_actionsButton = new QToolButton(header);
    m_actionsButton->setObjectName(u"momentActions"_s);
    m_actionsButton->setAutoRaise(true);
    m_actionsButton->setPopupMode(QToolButton::InstantPopup);
    // Styles draw an arrow on a tool button that has a menu; hiding it leaves the small fixed
    // square to the icon.
    m_actionsButton->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    m_actionsButton->setIcon(FA::icon(u"other"_s));
    m_actionsButton->setIconSize(QSize(FA::side(14), FA::side(14)));
    m_actionsButton->setFixedSize(26, 26);
    FocusRing::attach(m_actionsButton, m_actionsButton, 8);
    openOnReturn(m_actionsButton);
    m_actionsButton->setToolTip(L10n::tr(u"Déplacer, dupliquer ou supprimer le moment"_s));
    m_actionsButton->setAccessibleName(L10n::tr(u"Actions du moment"_s));
    // Owned by the card, since QToolButton::setMenu doesn't take ownership. The same menu also
    // serves contextMenuEvent, so an action added or disabled here changes in both places.
    m_actionsMenu = new QMenu(this);
    // The card can't reorder itself among its siblings, so it only emits the offset: -1 for one
    // place up, 1 for one place down. refresh disables the action that would lead past either end.
    m_up =
        m_actionsMenu->addAction(L10n::tr(u"Monter"_s), this, [this] { emit moveRequested(-1); });
    m_down =
        m_actionsMenu->addAction(L10n::tr(u"Descendre"_s), this, [this] { emit moveRequested(1); });
    m_actionsMenu->addAction(L10n::tr(u"Dupliquer le moment"_s), this,
                             [this] { emit duplicateRequested(); });
    m_actionsMenu->addSeparator();
    m_actionsMenu->addAction(L10n::tr(u"Supprimer le moment…"_s), this,
                             [this] { emit removeRequested(); });
    m_actionsButton->setMenu(m_actionsMenu);
    headerRow->addWidget(m_actionsButton, 0, Qt::AlignTop);
    m_column->addWidget(header);

    // The key does three jobs: it names the scenario field that is edited, the object name, and
    // the end of the identifier given to the field. For a moment "m1" and the key "notes" that
    // identifier is "moment:m1:notes". Renaming a key therefore changes which field is written.
    // The inner handler copies the key, as the argument is gone once this helper returns.
    auto text = [this](const QString &label, const QString &key, const QVariant &purpose) {
        auto *field = new ExpandableText(L10n::tr(label), purpose,
                                         u"moment:"_s + m_momentId + u':' + key, this);
        field->setObjectName(key);
        connect(field, &ExpandableText::textEdited, this, [this, key](const QString &value) {
            typeMomentText(m_binding, ref(), key, value);
        });
        return field;
    };
    m_objectives = text(u"Objectifs du moment"_s, u"objectives"_s, u"objectives"_s);
    m_column->addWidget(m_objectives);
    m_intentions = text(u"Intentions pédagogiques"_s, u"intentions"_s, QVariant());
    m_column->addWidget(m_intentions);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    m_column->addWidget(divider);

    auto *totals = new QHBoxLayout();
    auto *heading = new QLabel(L10n::tr(u"Activités"_s), this);
    heading->setFont(StudioStyle::font(TextStyle::Subheadline, QFont::DemiBold));
    totals->addWidget(heading);
    totals->addStretch(1);
    auto *clock = new FA(u"clock"_s, 11, this);
    totals->addWidget(clock);
    m_total = new QLabel(this);
    m_total->setObjectName(u"momentTotal"_s);
    m_total->setFont(StudioStyle::font(TextStyle::Caption, QFont::Medium));
    totals->addWidget(m_total);
    m_column->addLayout(totals);

    m_list = new QVBoxLayout();
    m_list->setSpacing(12);
    m_column->addLayout(m_list);
    ActivitySlots::Hooks hooks;
    hooks.make = [this](const QString &id) { return makeCard(id); };
    // The slots deal in BoardCard, while both casts below assume ActivityCard. That holds because
    // the make hook returns nothing but makeCard's result; another kind of card there would make
    // these casts undefined behaviour.
    hooks.setKey = [](BoardCard *card, const CardKey<Activity> &key, const MomentAddress &at) {
        static_cast<ActivityCard *>(card)->setKey(key, at);
    };
    hooks.focusChain = [](BoardCard *card) {
        return static_cast<ActivityCard *>(card)->focusChain();
    };
    m_slots = new ActivitySlots(m_binding, m_motion, this, m_list, 0, std::move(hooks));

    auto *addRow = new QHBoxLayout();
    addRow->setSpacing(8);
    m_addActivity = new QPushButton(this);
    m_addActivity->setObjectName(u"addActivity"_s);
    ActionLabel::apply(*m_addActivity, L10n::tr(u"Activité"_s), u"plus"_s);
    m_addActivity->setToolTip(
        L10n::tr(u"Déposer une activité ici pour la placer à la fin de ce moment"_s));
    studioButtons(m_addActivity, false);
    // The click only edits the scenario and makes no card. The new activity shows up when setKey
    // brings a key that contains it.
    connect(m_addActivity, &QPushButton::clicked, this, [this] {
        apply([](const Scenario &s, const MomentAddress &at) {
            return ScenarioEdits::addActivity(s, at, Activity::blank());
        });
    });
    addRow->addWidget(m_addActivity);
    m_notesButton = new QPushButton(this);
    m_notesButton->setObjectName(u"notesButton"_s);
    m_notesButton->setFlat(true);
    ActionLabel::apply(*m_notesButton, L10n::tr(u"Notes"_s), u"doc"_s);
    FocusRing::attach(m_notesButton, m_notesButton, 6);
    // m_notes is created further down, which works because the handler reads the member at the
    // click. The state has its own flag since isVisible() is also false whenever a parent is
    // hidden.
    connect(m_notesButton, &QPushButton::clicked, this, [this] {
        m_notesShown = !m_notesShown;
        m_notes->setVisible(m_notesShown);
        recolourNotesButton();
    });
    // Style sheets hold fixed colour values, so they have to be written again when the appearance
    // changes. The local pointers are captured by copy, as the callback outlives this constructor,
    // and it is registered only after all the widgets it touches exist.
    WindowAppearance::follow(this, [=, this] {
        gripIcon->setColor(StudioStyle::secondary(this));
        label->setStyleSheet(secondaryStyle(this));
        divider->setStyleSheet(u"color: %1;"_s.arg(StudioStyle::line(this).name(QColor::HexArgb)));
        heading->setStyleSheet(secondaryStyle(this));
        clock->setColor(StudioStyle::secondary(this));
        m_total->setStyleSheet(secondaryStyle(this));
        recolourNotesButton();
    });
    addRow->addWidget(m_notesButton);
    addRow->addStretch(1);
    m_column->addLayout(addRow);

    m_notes = text(u"Notes de l’enseignant"_s, u"notes"_s, QVariant());
    m_notes->setVisible(false);
    m_column->addWidget(m_notes);

    // The shadow is painted by the board beneath the cards: a blur effect per card would redo a
    // card-sized blur on every repaint inside it, a keystroke included.
    studioCard(this, 20, false);
    m_repaints = CardRepaints::install(this, 20);
}

void MomentCard::setHorizontal(bool horizontal)
{
    m_horizontal = horizontal;
    // Where the columns scroll. The list keeps repainting a card whole as it did: there, a grown
    // card's shadow is left unpainted beneath it unless the canvas repaints all of it.
    m_repaints->setActive(horizontal);
}

// The identifier is fixed for the life of the card, while the zero-based index follows the key.
// Before the first key the index falls back to 0.
MomentAddress MomentCard::ref() const { return {m_key ? m_key->index : 0, m_momentId}; }

BoardDrag MomentCard::dragItem() const { return {m_momentId, std::nullopt}; }

// The add button lies inside the card, so a point over it falls in both zones. The card's zone
// stands for the moment and carries the current orientation; the button's stands for the end of
// the activities and is never horizontal.
QList<QPair<DropSlot, QWidget *>> MomentCard::zones()
{
    return {{DropSlot{m_momentId, BoardDropTarget::forMoment(), m_horizontal}, this},
            {DropSlot{m_momentId, BoardDropTarget::end(), false}, m_addActivity}};
}

// Must run after every change of m_notesShown and of the appearance, because the colour is baked
// into the style sheet.
void MomentCard::recolourNotesButton()
{
    m_notesButton->setStyleSheet(m_notesShown
                                     ? u"color: %1;"_s.arg(StudioStyle::accent(this).name())
                                     : secondaryStyle(this));
}

void MomentCard::registerAllFrames(QWidget *space)
{
    registerFrames(space);
    for (QWidget *widget : m_slots->placed())
        static_cast<BoardCard *>(widget)->registerFrames(space);
}

void MomentCard::clearAllFrames()
{
    clearFrames();
    for (QWidget *widget : m_slots->placed())
        static_cast<BoardCard *>(widget)->clearFrames();
}

// The address is read once, before the binding starts, so the target stays the same even if a new
// key arrives during the edit. The lambda captures by reference and so relies on the binding
// running it before apply returns.
void MomentCard::apply(const std::function<Scenario(const Scenario &, const MomentAddress &)> &edit)
{
    const MomentAddress at = ref();
    m_binding.apply([&](const Scenario &s) { return edit(s, at); });
}

// The first key always gets through, as m_key is still empty. After that m_rebuilds counts only
// the keys that differed, which means real refreshes and not calls.
void MomentCard::setKey(const CardKey<Moment> &key)
{
    if (m_key && *m_key == key)
        return;
    m_key = key;
    ++m_rebuilds;
    refresh();
}

void MomentCard::refresh()
{
    const Moment &moment = m_key->value;
    // Compact mode tightens the spacing and hides objectives and intentions. The notes are left
    // alone, since their visibility belongs to the notes button.
    const bool compact = m_key->hideDetails;
    m_column->setSpacing(compact ? 12 : 16);
    m_list->setSpacing(compact ? 8 : 12);

    // One pass feeds both the strip and the total. Activities of 10, 25 and 5 minutes give three
    // segments and a total of 40; a moment without activities gives an empty strip and 0.
    QList<TypeSegment> segments;
    double total = 0;
    for (const Activity &activity : moment.activities()) {
        const double minutes = activity.duration();
        total += minutes;
        segments.append({stringOf(activity.fields, u"type"_s), minutes});
    }
    m_strip->setSegments(segments);
    // The pattern is translated before the number goes in. The other way round, each total would
    // be a different text to look up.
    m_total->setText(L10n::tr(u"%@ min"_s).replace(u"%@"_s, formatMinutes(total)));

    m_title->setText(stringOf(moment.fields, u"title"_s));
    m_objectives->setText(stringOf(moment.fields, u"objectives"_s));
    m_objectives->setVisible(!compact);
    m_intentions->setText(stringOf(moment.fields, u"intentions"_s));
    m_intentions->setVisible(!compact);
    m_notes->setText(stringOf(moment.fields, u"notes"_s));
    // With three moments, index 0 can't go up but can go down (1 < 3), and index 2 can't go down
    // (3 < 3 is false). A single moment has both actions disabled.
    m_up->setEnabled(m_key->index > 0);
    m_down->setEnabled(m_key->index + 1 < m_key->count);
    refreshNames();
    syncActivities();
}

// Puts the place into the spoken names, counted from 1, so that index 2 reads "Moment 3". Without
// it, the same button on several cards would sound alike to a screen reader.
void MomentCard::refreshNames()
{
    const qsizetype number = m_key->index + 1;
    const QString place = L10n::fmt(u"Moment %lld"_s, number);
    setAccessibleName(place);
    const QString title = L10n::fmt(u"Titre du moment %lld"_s, number);
    m_title->setAccessibleName(title);
    m_title->setAccessibleDescription(place);
    // The editor may not exist yet. When it does, it is a widget of its own and needs the name
    // too.
    if (m_title->editor())
        m_title->editor()->setAccessibleName(title);
    m_actionsButton->setAccessibleName(L10n::fmt(u"Actions du moment %lld"_s, number));
    m_addActivity->setAccessibleName(L10n::fmt(u"Ajouter une activité au moment %lld"_s, number));
    m_notesButton->setAccessibleDescription(place);
}

// Follows the visual order from top to bottom. A placed widget that isn't an ActivityCard goes in
// as a single stop, which keeps its position in the chain. Fields hidden in compact mode stay
// listed, because Qt skips hidden widgets when Tab moves the focus.
QList<QWidget *> MomentCard::focusChain() const
{
    QList<QWidget *> chain{m_title, m_actionsButton};
    chain << tabStopsIn(m_objectives) << tabStopsIn(m_intentions);
    for (QWidget *activity : m_slots->placed()) {
        if (auto *card = qobject_cast<ActivityCard *>(activity))
            chain << card->focusChain();
        else
            chain << activity;
    }
    chain << m_addActivity << m_notesButton << tabStopsIn(m_notes);
    return chain;
}

// Lists built cards only, so while placeholders remain the list is shorter than the moment's
// activities, and a position in it needn't match an activity's index.
QList<ActivityCard *> MomentCard::activityCards() const
{
    QList<ActivityCard *> cards;
    for (BoardCard *card : m_slots->built())
        cards.append(static_cast<ActivityCard *>(card));
    return cards;
}

qsizetype MomentCard::placeholderCount() const { return m_slots->placeholderCount(); }

bool MomentCard::activitiesPending() const { return m_slots->pending(); }

// Passes on the slots' answer and restacks only when it is true. Unlike syncActivities it leaves
// the tab order alone, so the result is how a caller learns that something changed.
bool MomentCard::chainBuilt()
{
    if (!m_slots->chainBuilt())
        return false;
    restack();
    return true;
}

void MomentCard::setOnDemand(bool onDemand) { m_slots->setOnDemand(onDemand); }

void MomentCard::setExpectedActivityHeight(int height) { m_slots->setExpectedHeight(height); }

int MomentCard::expectedActivityHeight() const { return m_slots->expectedHeight(); }

ActivityCard *MomentCard::buildActivity(qsizetype index)
{
    return static_cast<ActivityCard *>(m_slots->build(index));
}

void MomentCard::buildShownActivities() { m_slots->buildShown(); }

// Each handler asks the card for its address when the signal arrives, since the activity may have
// moved after the card was made. The address is copied before the edit, so the edit doesn't depend
// on the card while it runs. Duplicating and moving take effect at once; removing goes through a
// confirmation first.
ActivityCard *MomentCard::makeCard(const QString &activityId)
{
    auto *card = new ActivityCard(m_binding, m_motion, activityId, this);
    connect(card, &ActivityCard::duplicateRequested, this, [this, card] {
        const ActivityAddress target = card->ref();
        m_binding.apply(
            [&](const Scenario &s) { return ScenarioEdits::duplicateActivity(s, target); });
    });
    connect(card, &ActivityCard::moveRequested, this, [this, card](int offset) {
        const ActivityAddress target = card->ref();
        m_binding.apply(
            [&](const Scenario &s) { return ScenarioEdits::shiftActivity(s, target, offset); });
    });
    connect(card, &ActivityCard::removeRequested, this,
            [this, card] { askDeleteActivity(card->ref()); });
    return card;
}

// When sync returns false, the stacking and the tab chain are kept as they are, which spares that
// work on a refresh that leaves the slots unchanged.
void MomentCard::syncActivities()
{
    if (!m_slots->sync(m_key->value.activities(), ref(), m_key->hideDetails, 0))
        return;
    restack();
    chainTabStops(focusChain());
}

// raise() moves a widget to the end of its parent's children, so raising in sequence sets their
// order. Activities A and B end up as A, B, add button, notes button, notes. The last three have
// to be raised after the activities, or they would come before them.
void MomentCard::restack()
{
    // Assistive tools read the children in this order; a card built late would come last.
    for (QWidget *activity : m_slots->placed())
        activity->raise();
    for (QWidget *after : {static_cast<QWidget *>(m_addActivity),
                           static_cast<QWidget *>(m_notesButton), static_cast<QWidget *>(m_notes)})
        after->raise();
}

// One dialog at a time: a second request is ignored while the first is open. The address is
// captured by value because callers pass a temporary that is gone before the user answers.
void MomentCard::askDeleteActivity(const ActivityAddress &activity)
{
    if (m_deleteDialog)
        return;
    m_deleteActivity = activity.id;
    m_deleteDialog = askToDelete(this, L10n::tr(u"Supprimer cette activité ?"_s),
                                 u"deleteActivityDialog"_s, [this, activity](bool confirmed) {
                                     // Both members are reset whatever the answer, so that the
                                     // next request isn't refused, and before the edit, so that a
                                     // refresh it causes no longer sees a pending deletion.
                                     m_deleteDialog = nullptr;
                                     m_deleteActivity.reset();
                                     if (confirmed)
                                         m_binding.apply([&](const Scenario &s) {
                                             return ScenarioEdits::deleteActivity(s, activity);
                                         });
                                 });
}

// popup() returns at once, unlike exec(). Accepting the event keeps it from going on to the parent
// widget.
void MomentCard::contextMenuEvent(QContextMenuEvent *event)
{
    m_actionsMenu->popup(event->globalPos());
    event->accept();
}

// QAbstractButton supplies the clicking and the stored text, while the look comes entirely from
// paintEvent.
AddMomentCard::AddMomentCard(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(u"addMomentCard"_s);
    setText(L10n::tr(u"Ajouter un moment"_s));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Only the flag changes here; paintEvent derives every colour from it, so the repaint has to be
// requested.
void AddMomentCard::enterEvent(QEnterEvent *)
{
    m_hovering = true;
    update();
}

void AddMomentCard::leaveEvent(QEvent *)
{
    m_hovering = false;
    update();
}

void AddMomentCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = StudioStyle::accent(this);
    const QColor primary = StudioStyle::primary(this);
    QColor fill = m_hovering ? accent : primary;
    fill.setAlphaF(m_hovering ? 0.07 : 0.03);
    QColor border = m_hovering ? accent : primary;
    border.setAlphaF(m_hovering ? 0.5 : 0.15);
    // Inset by half the 1.2 pen width, as a stroke is centred on its path and its outer half would
    // otherwise be cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    QPainterPath shape;
    shape.addRoundedRect(box, 18, 18);
    painter.fillPath(shape, fill);
    QPen pen(border, 1.2);
    // Qt measures dashes in pen widths, hence the division: 6 / 1.2 = 5 widths draws a dash 6
    // units long, and the gaps come out at 5.
    pen.setDashPattern({6 / 1.2, 5 / 1.2});
    painter.setPen(pen);
    painter.drawPath(shape);

    const QColor ink = m_hovering ? accent : StudioStyle::secondary(this);
    // The icon is rendered for the screen's pixel density and its size divided back for layout. At
    // a ratio of 2, an image 44 pixels wide takes up 22 units and stays sharp.
    const qreal ratio = devicePixelRatioF();
    const QImage icon = FA::render(u"plus"_s, 22, ink, ratio);
    const QSizeF iconSize = QSizeF(icon.size()) / ratio;
    const QFont font = StudioStyle::font(TextStyle::Callout, QFont::Medium);
    const int textHeight = QFontMetrics(font).height();
    // Centres icon, gap of 10 and text as one block. With a height of 150, an icon of 22 and text
    // of 18, top is (150 - 22 - 10 - 18) / 2 = 50; the text then runs from 82 to 100 and leaves 50
    // below.
    const qreal top = (height() - iconSize.height() - 10 - textHeight) / 2;
    painter.drawImage(QRectF(QPointF((width() - iconSize.width()) / 2, top), iconSize), icon);
    painter.setPen(ink);
    painter.setFont(font);
    painter.drawText(QRectF(0, top + iconSize.height() + 10, width(), textHeight),
                     Qt::AlignHCenter | Qt::AlignTop, text());
}

} // namespace lumetra
