/*
 * Builds the controls of one activity's card once and afterwards only refills them: setKey stores
 * a new key, and refresh copies the activity's fields into the badge, chips, menus and texts.
 * Edits run the other way, from a control's signal through apply or type to a ScenarioEdits
 * function, and leave m_key alone until setKey brings the changed activity. Single steps,
 * duplication and removal are only signalled outward, while a move to another moment is applied
 * here and the keyboard focus then follows the activity to its new card. Refreshing needs a key,
 * so setKey comes first.
 */
#include "board/views/ActivityCard.h"

#include "board/BoardChoices.h"
#include "board/views/ActivityPlaceholder.h"
#include "board/views/CardControls.h"
#include "board/views/CardPresence.h"
#include "board/views/CompetencySheet.h"
#include "board/views/CompetencyTags.h"
#include "editor/BoardFigures.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "richtext/views/ExpandableText.h"
#include "style/FA.h"
#include "style/FocusRing.h"
#include "style/GrowingTextEdit.h"
#include "style/LazyTextField.h"
#include "style/StudioStyle.h"
#include "style/TypeBadge.h"
#include "style/WindowAppearance.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The duration field of the pill at its narrowest.
constexpr int durationLeast = 30;

const QList<Choice> &choicesFor(const QString &key) { return boardChoices(key); }

// The key serves four uses at once: the activity field to read and write, the name of the choice
// list, the chip's object name and the argument of modeChip.
struct ModeMenu
{
    const char16_t *key;
    const char16_t *title;
};
// The constructor appends one chip per entry in this order, and refresh pairs entry i with
// m_modes.at(i), so chips must not be added or reordered apart from this table.
const ModeMenu modeMenus[] = {
    {u"groupMode", u"Groupe"},      {u"teachingMode", u"Enseignement"}, {u"syncMode", u"Rythme"},
    {u"locationMode", u"Modalité"}, {u"evaluationMode", u"Évaluation"},
};

struct AiasRow
{
    const char16_t *label;
    const char16_t *value;
};
// The value is what setAias receives and what refresh compares with aiasSelection; the label is
// only shown, so rewording it leaves stored choices alone.
const AiasRow aiasRows[] = {
    {u"À définir", u"undecided"}, {u"Non pertinent", u"not_applicable"},
    {u"1 — Sans IA", u"1"},       {u"2 — Planification", u"2"},
    {u"3 — Collaboration", u"3"}, {u"4 — IA intégrale", u"4"},
    {u"5 — Exploration", u"5"},
};

QToolButton *menuButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    // The type button's badge covers it, so the ring goes just outside.
    FocusRing::attach(button, button, 8);
    openOnReturn(button);
    return button;
}

} // namespace

// Leaves the controls without the activity's data; the first setKey fills them. The id goes into
// the presence, the assistant's property and the keys of the long text fields here, and setKey
// does not renew it, so one card has to stay with one activity.
ActivityCard::ActivityCard(ScenarioBinding &binding, BoardMotion *motion, const QString &activityId,
                           QWidget *parent)
    : BoardCard(motion, parent)
    , ActivityEditing(binding)
{
    setObjectName(u"activityCard"_s);
    // Found by the field assistant of any field inside; none for an activity without an id.
    if (!activityId.isEmpty())
        setProperty("fieldAIActivityID", activityId);
    CardPresence::attach(this, activityId, cornerRadius);
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    // The row can be a few pixels wider than a column's card. Lent to the card as its minimum
    // width, that made the column measure the card's text at a width the card never gets, and
    // the description's last line was cut off; the row keeps its own minimum inside the card.
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(9, 8, 9, 8);
    row->setSpacing(8);
    // On the tinted band the secondary colour falls short of 3:1; the chips' ink reads.
    auto *grip = new FA(u"grip"_s, 12, m_header);
    grip->setToolTip(L10n::tr(u"Glisser pour déplacer l’activité"_s));
    row->addWidget(grip);

    m_typeButton = menuButton(m_header);
    m_typeButton->setObjectName(u"typeMenu"_s);
    m_typeButton->setFixedSize(28, 28);
    auto *badgeLayout = new QHBoxLayout(m_typeButton);
    badgeLayout->setContentsMargins(1, 1, 1, 1);
    m_badge = new TypeBadge(QString(), 26, m_typeButton);
    // The badge lies over the whole button, so clicks must pass through it for the menu to open.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badgeLayout->addWidget(m_badge);
    m_typeButton->setMenu(choiceMenu(u"type"_s, L10n::tr(u"Type d’apprentissage"_s)));
    row->addWidget(m_typeButton);

    auto *pill = new QWidget(m_header);
    pill->setObjectName(u"durationPill"_s);
    pill->setToolTip(L10n::tr(u"Durée en minutes"_s));
    pill->setFixedHeight(26);
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(7, 0, 7, 0);
    pillRow->setSpacing(4);
    auto *clock = new FA(u"clock"_s, 11, pill);
    pillRow->addWidget(clock);
    m_duration = new QLineEdit(pill);
    m_duration->setObjectName(u"duration"_s);
    m_duration->setAccessibleName(L10n::tr(u"Minutes"_s));
    m_duration->setFrame(false);
    m_duration->setFixedWidth(durationLeast);
    m_duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_duration->setFont(StudioStyle::font(12, QFont::Medium));
    m_duration->setStyleSheet(u"QLineEdit { background: transparent; }"_s);
    pillRow->addWidget(m_duration);
    auto *unit = new QLabel(L10n::tr(u"min"_s), pill);
    unit->setFont(StudioStyle::font(TextStyle::Caption));
    WindowAppearance::follow(this, [this, grip, clock, unit] {
        QColor ink = StudioStyle::primary(this);
        ink.setAlphaF(0.75);
        grip->setColor(ink);
        clock->setColor(ink);
        // HexArgb keeps the 75% opacity in the style sheet; the default colour name drops it and
        // would leave the unit darker than the two icons.
        unit->setStyleSheet(u"color: %1;"_s.arg(ink.name(QColor::HexArgb)));
    });
    pillRow->addWidget(unit);
    row->addWidget(pill);
    bindDuration(m_duration);
    // A long duration takes the clock's room and the row's spacing gives a little: the header
    // has no other slack at a card's width.
    connect(m_duration, &QLineEdit::textChanged, m_duration, [this, clock, row] {
        // textChanged also fires when refresh sets the text, so loaded and typed durations are
        // sized alike. At a width of 30 the clock shows and the spacing is 8; at 31 the clock is
        // hidden and the spacing drops to 6.
        const int width = durationWidth(m_duration, durationLeast);
        m_duration->setFixedWidth(width);
        clock->setVisible(width <= durationLeast);
        row->setSpacing(width <= durationLeast ? 8 : 6);
    });
    FocusRing::attach(m_duration, pill, 13);

    for (const ModeMenu &mode : modeMenus) {
        const QString key = QString::fromUtf16(mode.key);
        auto *chip = new ChipButton(QString(), m_header);
        chip->setObjectName(key);
        chip->setPopupMode(QToolButton::InstantPopup);
        chip->setMenu(choiceMenu(key, L10n::tr(QString::fromUtf16(mode.title))));
        m_modes.append({key, chip});
        row->addWidget(chip);
    }

    m_aias = new ChipButton(u"wand"_s, m_header);
    m_aias->setObjectName(u"aias"_s);
    m_aias->setToolTip(L10n::tr(u"Place de l’IA · AIAS 2.1"_s));
    m_aias->setAccessibleName(L10n::tr(u"AIAS"_s));
    m_aias->setPopupMode(QToolButton::InstantPopup);
    auto *aiasMenu = new QMenu(m_aias);
    aiasMenu->setTitle(L10n::tr(u"AIAS"_s));
    auto *aiasGroup = new QActionGroup(aiasMenu);
    for (const AiasRow &entry : aiasRows) {
        QAction *action = aiasMenu->addAction(L10n::tr(QString::fromUtf16(entry.label)));
        action->setCheckable(true);
        action->setData(QString::fromUtf16(entry.value));
        aiasGroup->addAction(action);
        // A user's choice fires triggered but setChecked does not, so refresh can mark the current
        // row without writing it back as an edit.
        connect(action, &QAction::triggered, this, [this, value = QString::fromUtf16(entry.value)] {
            apply([value](const Scenario &s, const ActivityAddress &ref) {
                return ScenarioEdits::setAias(s, ref, value);
            });
        });
    }
    alwaysStartOnChecked(aiasMenu);
    m_aias->setMenu(aiasMenu);
    row->addWidget(m_aias);

    m_competencies = new ChipButton(u"tools"_s, m_header);
    m_competencies->setObjectName(u"competencies"_s);
    m_competencies->setToolTip(L10n::tr(u"Choisir les compétences"_s));
    m_competencies->setAccessibleName(L10n::tr(u"Choisir les compétences"_s));
    connect(m_competencies, &QToolButton::clicked, this, &ActivityCard::openCompetencies);
    row->addWidget(m_competencies);
    row->addStretch(1);

    m_actionsButton = menuButton(m_header);
    m_actionsButton->setObjectName(u"activityActions"_s);
    m_actionsButton->setIcon(FA::icon(u"other"_s));
    m_actionsButton->setFixedSize(22, 26);
    m_actionsButton->setToolTip(L10n::tr(u"Déplacer, dupliquer ou supprimer l’activité"_s));
    m_actionsButton->setAccessibleName(L10n::tr(u"Actions de l’activité"_s));
    // Belongs to the card and not to the button, because contextMenuEvent opens the same menu at
    // the pointer.
    m_actionsMenu = new QMenu(this);
    m_up =
        m_actionsMenu->addAction(L10n::tr(u"Monter"_s), this, [this] { emit moveRequested(-1); });
    m_down =
        m_actionsMenu->addAction(L10n::tr(u"Descendre"_s), this, [this] { emit moveRequested(1); });
    m_moveMenu = m_actionsMenu->addMenu(L10n::tr(u"Déplacer vers"_s));
    m_moveMenu->setObjectName(u"moveToMoment"_s);
    // Filled on each opening from the scenario as it then is, so the card needs no refresh when
    // another moment is added, renamed or removed.
    connect(m_moveMenu, &QMenu::aboutToShow, this, &ActivityCard::fillMoveMenu);
    m_actionsMenu->addAction(L10n::tr(u"Dupliquer"_s), this, [this] { emit duplicateRequested(); });
    m_actionsMenu->addSeparator();
    m_actionsMenu->addAction(L10n::tr(u"Supprimer…"_s), this, [this] { emit removeRequested(); });
    m_actionsButton->setMenu(m_actionsMenu);
    row->addWidget(m_actionsButton);
    column->addWidget(m_header);

    auto *details = new QWidget(this);
    m_details = new QVBoxLayout(details);
    m_details->setContentsMargins(12, 12, 12, 12);
    m_details->setSpacing(12);
    m_title =
        new LazyTextField(L10n::tr(u"Titre de l’activité"_s),
                          StudioStyle::font(TextStyle::Callout, QFont::DemiBold), 1, 3, 3, details);
    m_title->setObjectName(u"activityTitle"_s);
    m_title->setOneLine(true);
    joinEditor(m_title);
    connect(m_title, &LazyTextField::textEdited, this, [this](const QString &text) {
        type(u":title"_s, [text](const Scenario &s, const ActivityAddress &ref) {
            return ScenarioEdits::setActivityField(s, ref, u"title"_s, text);
        });
    });
    connect(m_title, &LazyTextField::editingChanged, this, [this](bool editing) {
        if (!editing)
            m_binding.endTypingBurst();
    });
    m_details->addWidget(m_title);
    m_tags = new CompetencyTags(details);
    connect(m_tags, &CompetencyTags::removeRequested, this, [this](const JSONValue &element) {
        apply([element](const Scenario &s, const ActivityAddress &ref) {
            return ScenarioEdits::removeTool(s, ref, element);
        });
    });
    m_details->addWidget(m_tags);

    // Builds one long text field whose edits go to the activity field named by key. For an
    // activity "a1" the description gets the identifier "activity:a1:description", which keeps
    // fields and cards apart. An empty purpose is passed as an invalid QVariant, as the notes do.
    auto text = [this, details, activityId](const QString &label, const QString &key,
                                            const QString &purpose) {
        auto *field =
            new ExpandableText(L10n::tr(label), purpose.isEmpty() ? QVariant() : QVariant(purpose),
                               u"activity:"_s + activityId + u':' + key, details);
        field->setObjectName(key);
        connect(field, &ExpandableText::textEdited, this,
                [this, key](const QString &value) { setStringField(key, value); });
        m_details->addWidget(field);
        return field;
    };
    m_description =
        text(u"Description de l’activité"_s, u"description"_s, u"activityDescription"_s);
    m_instructions = text(u"Consignes pour les élèves"_s, u"instructions"_s, u"instructions"_s);
    m_notes = text(u"Notes de l’activité"_s, u"notes"_s, QString());
    column->addWidget(details);
}

ChipButton *ActivityCard::modeChip(const QString &key) const
{
    for (const auto &[name, chip] : m_modes) {
        if (name == key)
            return chip;
    }
    return nullptr;
}

// Serves the type button and the mode chips alike. The action group is exclusive, so a new choice
// unchecks the previous one, and each action carries the choice's id as data for refresh to
// compare with the stored value.
QMenu *ActivityCard::choiceMenu(const QString &key, const QString &title)
{
    auto *menu = new QMenu(this);
    menu->setTitle(title);
    menu->addSection(title);
    auto *group = new QActionGroup(menu);
    for (const Choice &choice : choicesFor(key)) {
        QAction *action = menu->addAction(FA::icon(choice.id), choice.label);
        action->setCheckable(true);
        action->setData(choice.id);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, key, id = choice.id] { setStringField(key, id); });
    }
    alwaysStartOnChecked(menu);
    return menu;
}

// Runs along the header, then through the title, tags and texts. The last four parts contribute
// the tab stops they hold at the time of the call, so a list taken earlier can be out of date once
// the tags change.
QList<QWidget *> ActivityCard::focusChain() const
{
    QList<QWidget *> chain{m_typeButton, m_duration};
    for (const auto &[key, chip] : m_modes)
        chain.append(chip);
    chain << m_aias << m_competencies << m_actionsButton << m_title;
    for (QWidget *part : {static_cast<QWidget *>(m_tags), static_cast<QWidget *>(m_description),
                          static_cast<QWidget *>(m_instructions), static_cast<QWidget *>(m_notes)})
        chain << tabStopsIn(part);
    return chain;
}

void ActivityCard::fillMoveMenu()
{
    m_moveMenu->clear();
    const QList<Moment> moments = m_binding.scenario().moments();
    for (qsizetype i = 0; i < moments.size(); ++i) {
        // A title made only of spaces or line breaks becomes empty here and gets the numbered name
        // instead: the moment at index 2 is listed as "Moment 3".
        const QString title = stringOf(moments.at(i).fields, u"title"_s).simplified();
        const QString label = title.isEmpty() ? L10n::fmt(u"Moment %lld"_s, i + 1) : title;
        QAction *action = m_moveMenu->addAction(label);
        const MomentAddress to{i, moments.at(i).id()};
        action->setEnabled(i != m_moment.index);
        // At the end of the moment, as a drop on its "Activité" button puts it.
        connect(action, &QAction::triggered, this, [this, to] {
            apply([to](const Scenario &s, const ActivityAddress &from) {
                // The end is counted in the scenario the edit receives, not when the menu was
                // filled. A moment with three activities gives position 3, just after indexes 0 to
                // 2; a missing moment gives 0.
                const std::optional<Moment> target = s.moment(to.index);
                const qsizetype end = target ? target->activities().size() : 0;
                return ScenarioEdits::moveActivity(s, from, to, end);
            });
            focusMovedCard();
        });
    }
}

namespace {

// Scrolls every scroll area around `widget` so that it is on screen, the innermost first.
void bringIntoView(QWidget *widget)
{
    // A card just built or moved has its place only once the pending layouts have run.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Inner areas go first because scrolling one changes where the widget lies within the next
    // area outward. Parents that are not scroll areas are passed over.
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up))
            scroll->ensureWidgetVisible(widget, 16, 16);
    }
}

// Gives the focus to the actions of the card showing `id`, scrolled into view; a card not built
// yet is built first, from its placeholder. False when neither is found.
bool focusActionsOf(QWidget *top, const QWidget *gone, const QString &id, int tries)
{
    // The card left behind can still be in the window with the same id, so it is excluded by
    // pointer. Hidden cards and cards without a key are passed over too.
    for (ActivityCard *card : top->findChildren<ActivityCard *>()) {
        if (card != gone && card->isVisible() && card->key() && card->key()->value.id() == id) {
            bringIntoView(card);
            card->actionsButton()->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // Each pass through a placeholder uses up one try. Starting from 3, up to three placeholders
    // can be focused, and the fourth call looks only for a finished card, so the retries end even
    // if none appears.
    if (tries <= 0)
        return false;
    for (ActivityPlaceholder *place : top->findChildren<ActivityPlaceholder *>()) {
        if (place->isVisible() && place->key() && place->key()->value.id() == id) {
            bringIntoView(place);
            place->setFocus(Qt::OtherFocusReason);
            const QPointer<QWidget> window = top;
            // Waits for the next turn of the event loop so that the placeholder can be replaced by
            // a card. The old card is not passed on, since a bare pointer might not outlive this
            // turn. Returning true here means a retry is queued, not that a card has the focus.
            QTimer::singleShot(0, top, [window, id, tries] {
                if (window)
                    focusActionsOf(window, nullptr, id, tries - 1);
            });
            return true;
        }
    }
    return false;
}

} // namespace

void ActivityCard::focusMovedCard()
{
    // The moment the activity went to shows it on a new card; this one is going away with the
    // focus. The keyboard carries on from the new card's actions, where the move started, and
    // the board scrolls to it wherever the move put it.
    const QPointer<QWidget> top = window();
    const QPointer<ActivityCard> gone = this;
    // The id is copied now because this card may be destroyed before the timer fires. The guarded
    // pointers turn null in that case, and a null old card simply excludes nothing.
    QTimer::singleShot(0, top, [top, gone, id = ref().id] {
        if (top)
            focusActionsOf(top, gone, id, 3);
    });
}

BoardDrag ActivityCard::dragItem() const { return activityDrag(); }

QList<QPair<DropSlot, QWidget *>> ActivityCard::zones() { return activityZones(this); }

void ActivityCard::setStringField(const QString &key, const QString &value)
{
    // The edit refers to key and value without copying them, so it is valid only while this call
    // runs.
    type(u':' + key, [&](const Scenario &s, const ActivityAddress &ref) {
        return ScenarioEdits::setActivityField(s, ref, key, value);
    });
}

void ActivityCard::openCompetencies()
{
    // The sheet is a child of the window, so it does not disappear with the card if the card is
    // replaced meanwhile; closing the sheet deletes it.
    auto *sheet = new CompetencySheet(m_binding, ref(), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void ActivityCard::setKey(const CardKey<Activity> &key, const MomentAddress &moment)
{
    // The first call has no key and so always refreshes. Later, any difference in the key or the
    // moment refreshes the whole card: going from index 2 of 3 to index 2 of 4 leaves the activity
    // as it was but must enable "Descendre". The moment counts as well because the accessible
    // names and the move menu use it.
    const bool same = m_key && *m_key == key && m_moment == moment;
    m_moment = moment;
    if (same)
        return;
    m_key = key;
    ++m_rebuilds;
    refresh();
}

void ActivityCard::refresh()
{
    const Activity &activity = m_key->value;
    const JSONObject &fields = activity.fields;
    const bool compact = m_key->hideDetails;

    const QString typeValue = stringOf(fields, u"type"_s);
    m_badge->setType(typeValue);
    const QString typeHelp = L10n::fmt(u"Type d’apprentissage : %@"_s,
                                       Pedagogy::label(typeValue, choicesFor(u"type"_s)));
    // Qt may read a tooltip as rich text, so markup characters in a stored type are escaped; the
    // accessible name is plain text and takes the value as it is.
    m_typeButton->setToolTip(typeHelp.toHtmlEscaped());
    m_typeButton->setAccessibleName(typeHelp);
    // The menu's heading is an action too, with no data, and would match an empty value without
    // the isCheckable test. A value outside the choices leaves every entry unchecked.
    for (QAction *action : m_typeButton->menu()->actions())
        action->setChecked(action->isCheckable() && action->data().toString() == typeValue);

    // While the user types, the text is left alone; rewriting it in its formatted form would
    // disturb the entry and move the cursor.
    if (!m_duration->hasFocus())
        m_duration->setText(formatMinutes(activity.duration()));

    for (std::size_t i = 0; i < std::size(modeMenus); ++i) {
        const QString key = QString::fromUtf16(modeMenus[i].key);
        ChipButton *chip = m_modes.at(qsizetype(i)).second;
        const QString value = stringOf(fields, key);
        chip->setIconName(value);
        const QString help =
            L10n::fmt(u"%@ : %@"_s, L10n::tr(QString::fromUtf16(modeMenus[i].title)),
                      Pedagogy::label(value, choicesFor(key)));
        chip->setToolTip(help.toHtmlEscaped());
        chip->setAccessibleName(help);
        for (QAction *action : chip->menu()->actions())
            action->setChecked(action->isCheckable() && action->data().toString() == value);
    }

    const QString aias = activity.aiasSelection();
    bool level = false;
    // Only the success of the conversion matters: "3" is a number and appears on the chip, while
    // "undecided" is not and leaves the wand icon alone.
    aias.toInt(&level);
    m_aias->setLabel(level ? aias : QString());
    for (QAction *action : m_aias->menu()->actions()) {
        action->setChecked(action->data().toString() == aias);
        if (action->isChecked())
            m_aias->setAccessibleName(L10n::fmt(u"AIAS : %@"_s, action->text()));
    }

    // Of three activities, index 0 can only go down and index 2 only up; a single activity can do
    // neither.
    m_up->setEnabled(m_key->index > 0);
    m_down->setEnabled(m_key->index + 1 < m_key->count);

    m_title->setText(stringOf(fields, u"title"_s));

    const JSONValue *tools = fields.find(u"tools"_s);
    const bool hasTags = tools && tools->array() && !tools->array()->isEmpty();
    // A missing, empty or non-array field still sets an empty list, so tags of the previous key do
    // not linger in the hidden widget.
    m_tags->setTools(hasTags ? *tools->array() : JSONArray());
    m_tags->setVisible(!compact && hasTags);

    m_description->setText(stringOf(fields, u"description"_s));
    m_description->setVisible(!compact);
    m_instructions->setText(stringOf(fields, u"instructions"_s));
    m_instructions->setVisible(!compact);
    const QString notes = stringOf(fields, u"notes"_s);
    m_notes->setText(notes);
    // The description and instructions stay visible when empty, but empty notes take no room on
    // the card.
    m_notes->setVisible(!compact && !notes.isEmpty());

    m_details->setSpacing(compact ? 8 : 12);
    m_details->setContentsMargins(12, compact ? 10 : 12, 12, compact ? 10 : 12);
    refreshNames();
    // The competency tags may have been made anew.
    chainTabStops(focusChain());
    // paintEvent takes the tint from the type in m_key, so the card itself must be repainted and
    // not just its children.
    update();
}

void ActivityCard::refreshNames()
{
    // A screen reader hears which card each control belongs to, not the field alone.
    const qsizetype number = m_key->index + 1;
    const qsizetype moment = m_moment.index + 1;
    const QString place = L10n::fmt(u"Activité %lld du moment %lld"_s, number, moment);
    setAccessibleName(place);
    const QString title = L10n::fmt(u"Titre de l’activité %lld du moment %lld"_s, number, moment);
    m_title->setAccessibleName(title);
    m_title->setAccessibleDescription(place);
    if (m_title->editor())
        m_title->editor()->setAccessibleName(title);
    m_actionsButton->setAccessibleName(
        L10n::fmt(u"Actions de l’activité %lld du moment %lld"_s, number, moment));
    // The place goes into the description because the names of the type button and the chips
    // already tell their current values.
    QList<QWidget *> described{m_typeButton, m_duration, m_aias, m_competencies};
    for (const auto &[key, chip] : m_modes)
        described.append(chip);
    for (QWidget *control : std::as_const(described))
        control->setAccessibleDescription(place);
    for (ExpandableText *field : {m_description, m_instructions, m_notes})
        field->setAccessibleContext(place);
}

void ActivityCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString typeValue = m_key ? stringOf(m_key->value.fields, u"type"_s) : QString();
    const QColor tint = StudioStyle::color(typeValue);
    QPainterPath shape;
    // The pen is one pixel wide and centred on the path, so the half-pixel inset keeps the border
    // inside the widget: at a width of 300 the path runs from 0.5 to 299.5 and the line covers 0
    // to 1 and 299 to 300.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, StudioStyle::surface(this));
    painter.save();
    painter.setClipPath(shape);
    QColor band = tint;
    band.setAlphaF(0.21);
    painter.fillRect(m_header->geometry(), band);
    // The clip rounds the band's top corners but would also cut off the outer half of the border,
    // so it is lifted before the border is drawn.
    painter.restore();
    QColor border = tint;
    border.setAlphaF(0.6);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}

void ActivityCard::contextMenuEvent(QContextMenuEvent *event)
{
    // popup returns at once, and accepting the event keeps it from going on to the widgets around
    // the card.
    m_actionsMenu->popup(event->globalPos());
    event->accept();
}

} // namespace lumetra
