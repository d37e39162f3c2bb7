/*
 * Builds the two kinds of grid row, one for a moment and one for an activity, and keeps them in
 * step with the scenario. Data comes in through setKey, which rewrites the controls when the key
 * differs from the one held. Field edits of an activity go to the ScenarioBinding, while moves,
 * copies and removals leave as signals for the owner. The activity row has no layout: relayout
 * places its controls from the pixel edges of GridColumns and paintEvent draws around them, so the
 * column numbers in contentHeight, relayout and paintEvent have to agree.
 */
#include "board/views/GridRows.h"

#include "board/BoardChoices.h"
#include "board/views/CardControls.h"
#include "board/views/GridCells.h"
#include "editor/BoardFigures.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "style/GrowingTextEdit.h"
#include "style/LazyTextField.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// A line edit drawn by its row: no frame, no background of its own.
void bare(QLineEdit *edit)
{
    edit->setFrame(false);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(palette);
}

void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

GridHandle::GridHandle(const QFont &font, qreal letterSpacing, QWidget *parent)
    : QWidget(parent)
    , m_font(font)
{
    // Absolute spacing adds this many pixels after each letter, whatever the font size.
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    setCursor(Qt::OpenHandCursor);
}

void GridHandle::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The size hint follows the text, so the layout has to ask for it again; update alone would
    // repaint within the old width.
    updateGeometry();
    update();
}

QSize GridHandle::sizeHint() const
{
    // Measured with m_font, which carries the letter spacing and is not the widget's own font.
    const QFontMetrics metrics(m_font);
    return {metrics.horizontalAdvance(m_text) + 2, metrics.height()};
}

void GridHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(StudioStyle::secondary(StudioStyle::appearanceOf(palette())));
    painter.drawText(rect(), (m_centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
                     m_text);
}

GridMomentRow::GridMomentRow(const QString &momentId, QWidget *parent)
    : QWidget(parent)
{
    // The board scrolls to a moment of the grid by this name.
    setObjectName(u"grid-moment-"_s + momentId);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    m_handle = new GridHandle(StudioStyle::font(11, QFont::Bold), 0.55, this);
    m_handle->setToolTip(L10n::tr(u"Glisser pour déplacer le moment"_s));
    row->addWidget(m_handle);

    m_title = new QLineEdit(this);
    m_title->setObjectName(u"gridMomentTitle"_s);
    bare(m_title);
    m_title->setPlaceholderText(L10n::tr(u"Titre du moment"_s));
    m_title->setAccessibleName(L10n::tr(u"Titre du moment"_s));
    m_title->setFont(StudioStyle::font(13, QFont::DemiBold));
    m_title->setTextMargins(4, 2, 4, 2);
    m_title->setFixedWidth(titleWidth);
    // The row paints the title's background and focus ring, so it has to hear of hover and focus
    // changes that reach only the line edit.
    m_title->installEventFilter(this);
    // textEdited fires for typing but not for setText, so the text written by setKey does not come
    // back as an edit.
    connect(m_title, &QLineEdit::textEdited, this, &GridMomentRow::titleEdited);
    connect(m_title, &QLineEdit::editingFinished, this, &GridMomentRow::titleEditingFinished);
    row->addWidget(m_title);

    m_duration = new QLabel(this);
    m_duration->setFont(StudioStyle::font(11));
    // HexArgb keeps the alpha of the secondary colour, which the default colour name would drop.
    WindowAppearance::follow(m_duration, [this] {
        m_duration->setStyleSheet(
            u"color: %1;"_s.arg(StudioStyle::secondary(this).name(QColor::HexArgb)));
    });
    row->addWidget(m_duration);

    m_duplicate = new GridActionButton(L10n::tr(u"Dupliquer le moment"_s),
                                       u"plus.square.on.square"_s, false, this);
    connect(m_duplicate, &QAbstractButton::clicked, this, &GridMomentRow::duplicateRequested);
    row->addWidget(m_duplicate);
    row->addStretch(1);
}

void GridMomentRow::setKey(const CardKey<GridMomentSummary> &key)
{
    // m_key is empty until the first call, so that call goes through. An equal key leaves the
    // title, its caret and the duration untouched.
    if (m_key && *m_key == key)
        return;
    m_key = key;
    ++m_rebuilds;
    // Indexes count from 0 and the labels from 1: index 0 reads "MOMENT 1".
    m_handle->setText(L10n::fmt(u"MOMENT %lld"_s, qint64(key.index + 1)));
    // setText drops the selection and the undo history and sends the caret to the end. It is
    // skipped when the text already matches, the usual case when the user's own typing comes back.
    if (m_title->text() != key.value.title) {
        // Typing keeps its caret when the text comes back from elsewhere.
        const int caret = m_title->cursorPosition();
        m_title->setText(key.value.title);
        // The caret returns to its old place, or to the end of a shorter text: position 12 in a
        // title that is now 8 long becomes 8.
        if (m_title->hasFocus())
            m_title->setCursorPosition(std::min(caret, int(key.value.title.size())));
    }
    // The pattern is translated with its placeholder still in it and filled afterwards, so the
    // lookup does not depend on the number.
    m_duration->setText(
        L10n::tr(u"— %@ min"_s).replace(u"%@"_s, formatMinutes(key.value.duration)));
}

QMenu *GridMomentRow::contextMenu()
{
    // The menu is built anew for each request so that its move entries match the current position.
    // The old one goes by deleteLater, as it may still be handling the choice that closed it.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    // With three moments, index 0 can only go down and index 2 only up, as 2 + 1 is not below 3.
    // Before the first setKey both entries are disabled.
    const bool up = m_key && m_key->index > 0;
    const bool down = m_key && m_key->index + 1 < m_key->count;
    m_menu->addAction(L10n::tr(u"Monter"_s), this, [this] { emit moveRequested(-1); })
        ->setEnabled(up);
    m_menu->addAction(L10n::tr(u"Descendre"_s), this, [this] { emit moveRequested(1); })
        ->setEnabled(down);
    m_menu->addAction(L10n::tr(u"Dupliquer le moment"_s), this,
                      [this] { emit duplicateRequested(); });
    m_menu->addSeparator();
    m_menu->addAction(L10n::tr(u"Supprimer le moment…"_s), this,
                      [this] { emit removeRequested(); });
    return m_menu;
}

QList<QWidget *> GridMomentRow::focusChain() const { return {m_title, m_duplicate}; }

void GridMomentRow::contextMenuEvent(QContextMenuEvent *event)
{
    contextMenu()->popup(event->globalPos());
    event->accept();
}

bool GridMomentRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title) {
        switch (event->type()) {
        case QEvent::Enter:
            m_titleHovering = true;
            update();
            break;
        case QEvent::Leave:
            m_titleHovering = false;
            update();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            break;
        default:
            break;
        }
    }
    // The filter only watches: the base class returns false, so the line edit still receives its
    // events.
    return QWidget::eventFilter(watched, event);
}

void GridMomentRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance a = StudioStyle::appearanceOf(palette());
    painter.fillRect(rect(), withAlpha(StudioStyle::primary(a), 0.025));
    painter.fillRect(QRect(0, height() - 1, width(), 1), StudioStyle::line(a));
    const bool focused = m_title->hasFocus();
    // The title is a direct child, so its geometry is already in the row's coordinates.
    const QRectF field = QRectF(m_title->geometry());
    if (m_titleHovering || focused)
        fillRounded(painter, field, 4, withAlpha(StudioStyle::primary(a), 0.06));
    if (focused) {
        painter.setPen(QPen(withAlpha(StudioStyle::accent(a), 0.8), 2));
        painter.drawRoundedRect(field.adjusted(1, 1, -1, -1), 3, 3);
    }
}

const QStringList &GridActivityRow::modeKeys()
{
    // The order matters: position i here is the mode picker at m_modes[i], the entry i of the
    // titles in the constructor and the grid column 4 + i.
    static const QStringList keys{u"locationMode"_s, u"groupMode"_s, u"syncMode"_s,
                                  u"teachingMode"_s, u"evaluationMode"_s};
    return keys;
}

GridActivityRow::GridActivityRow(ScenarioBinding &binding, BoardMotion *motion, QWidget *parent)
    : BoardCard(motion, parent)
    , ActivityEditing(binding)
{
    setObjectName(u"gridActivityRow"_s);
    // The vertical policy is fixed, so the row is as high as sizeHint says; relayout keeps that
    // height up to date.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Tells Qt not to clear the background first. In return paintEvent has to cover the full
    // rectangle, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_handle = new GridHandle(StudioStyle::font(11, QFont::DemiBold), 0, this);
    m_handle->setCentred(true);
    m_handle->setToolTip(L10n::tr(u"Glisser pour déplacer l’activité"_s));

    m_title = textCell(L10n::tr(u"Titre de l’activité"_s), u"title"_s, true);

    m_type = new GridPicker(L10n::tr(u"Type d’apprentissage"_s), boardChoices(u"type"_s), this);
    // Passes false because a menu choice is one finished edit and not part of a run of keystrokes.
    connect(m_type, &GridPicker::picked, this,
            [this](const QString &id) { setStringField(u"type"_s, id, false); });

    m_duration = new QLineEdit(this);
    m_duration->setObjectName(u"gridDuration"_s);
    bare(m_duration);
    m_duration->setAccessibleName(L10n::tr(u"Minutes"_s));
    m_duration->setToolTip(L10n::tr(u"Durée en minutes"_s));
    m_duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_duration->setFont(StudioStyle::font(12));
    m_duration->setTextMargins(2, 3, 2, 3);
    bindDuration(m_duration);
    // The width of the field follows its text. textChanged also covers the text that refresh
    // writes, which textEdited would miss.
    connect(m_duration, &QLineEdit::textChanged, this, &GridActivityRow::relayout);

    // One title for each of modeKeys, in the same order; the loop pairs them by index.
    const QStringList titles{L10n::tr(u"Lieu"_s), L10n::tr(u"Groupe"_s), L10n::tr(u"Rythme"_s),
                             L10n::tr(u"Enseignement"_s), L10n::tr(u"Évaluation"_s)};
    for (qsizetype i = 0; i < modeKeys().size(); ++i) {
        const QString key = modeKeys().at(i);
        auto *picker = new GridPicker(titles.at(i), boardChoices(key), this);
        picker->setObjectName(key);
        connect(picker, &GridPicker::picked, this,
                [this, key](const QString &id) { setStringField(key, id, false); });
        m_modes.append(picker);
    }

    m_aias = new GridAIASPicker(this);
    // The selection is written through setAias and not as a plain string field; refresh reads it
    // back with aiasSelection.
    connect(m_aias, &GridAIASPicker::picked, this, [this](const QString &selection) {
        apply([selection](const Scenario &s, const ActivityAddress &ref) {
            return ScenarioEdits::setAias(s, ref, selection);
        });
    });

    m_description = textCell(L10n::tr(u"Description de l’activité"_s), u"description"_s, false);
    m_instructions = textCell(L10n::tr(u"Consignes pour les élèves"_s), u"instructions"_s, false);

    struct ActionEntry
    {
        const char16_t *title;
        const char16_t *image;
        bool destructive;
    };
    // The positions are used by number: the connections below rely on all four, and refresh and
    // contextMenu read 0 and 1 as the move buttons. The titles are the French source strings,
    // translated when the buttons are made.
    const ActionEntry entries[] = {{u"Monter", u"arrow.up", false},
                                   {u"Descendre", u"arrow.down", false},
                                   {u"Dupliquer l’activité", u"plus.square.on.square", false},
                                   {u"Supprimer l’activité", u"xmark", true}};
    for (const ActionEntry &entry : entries) {
        auto *button =
            new GridActionButton(L10n::tr(QString::fromUtf16(entry.title)),
                                 QString::fromUtf16(entry.image), entry.destructive, this);
        m_actions.append(button);
    }
    connect(m_actions.at(0), &QAbstractButton::clicked, this, [this] { emit moveRequested(-1); });
    connect(m_actions.at(1), &QAbstractButton::clicked, this, [this] { emit moveRequested(1); });
    connect(m_actions.at(2), &QAbstractButton::clicked, this, &GridActivityRow::duplicateRequested);
    connect(m_actions.at(3), &QAbstractButton::clicked, this, &GridActivityRow::removeRequested);
}

GridTextCell *GridActivityRow::textCell(const QString &label, const QString &key, bool bold)
{
    auto *cell = new GridTextCell(label, bold, this);
    cell->setObjectName(key);
    // Each keystroke is written to the scenario at once, marked as typed; the key becomes the
    // cell's object name too.
    connect(cell, &GridTextCell::textEdited, this,
            [this, key](const QString &text) { setStringField(key, text, true); });
    connect(cell, &GridTextCell::heightHintChanged, this, &GridActivityRow::relayout);
    // Leaving the cell closes the typing burst its keystrokes belonged to.
    connect(cell, &GridTextCell::editingChanged, this, [this](bool editing) {
        if (!editing)
            m_binding.endTypingBurst();
    });
    return cell;
}

GridPicker *GridActivityRow::modePicker(const QString &key) const
{
    // An unknown key gives null, which the caller has to test for.
    const qsizetype index = modeKeys().indexOf(key);
    return index < 0 ? nullptr : m_modes.at(index);
}

BoardDrag GridActivityRow::dragItem() const { return activityDrag(); }

// Only the handle counts; a press on another control or on the row itself gives false.
bool GridActivityRow::handles(const QWidget *pressed) const { return pressed == m_handle; }

QList<QPair<DropSlot, QWidget *>> GridActivityRow::zones() { return activityZones(this); }

void GridActivityRow::setStringField(const QString &key, const QString &value, bool typed)
{
    auto edit = [&](const Scenario &s, const ActivityAddress &ref) {
        return ScenarioEdits::setActivityField(s, ref, key, value);
    };
    // Typed edits carry a tag made from the field, ":title" for the title, so that keystrokes in
    // two fields can be told apart. Other edits are applied on their own.
    if (typed)
        type(u':' + key, edit);
    else
        apply(edit);
}

void GridActivityRow::setKey(const CardKey<Activity> &key, const MomentAddress &moment,
                             const GridColumns &columns)
{
    // The position of the moment is not part of the activity's key. When it alone changes, say
    // from moment 2 to moment 3, the controls keep their values and just the accessible names have
    // to be rewritten.
    const bool movedMoment = m_moment.index != moment.index;
    m_moment = moment;
    // Empty edges mean that no columns have been laid out yet, so the first call lays out even if
    // the given columns equal the default ones.
    const bool sameColumns = columns == m_columns && !m_edges.isEmpty();
    m_columns = columns;
    const bool sameKey = m_key && *m_key == key;
    if (sameKey && movedMoment)
        refreshNames();
    if (sameKey && sameColumns)
        return;
    m_key = key;
    if (!sameKey) {
        // refresh reads m_key and renews the names as well, so it runs after the key is stored.
        ++m_rebuilds;
        refresh();
    }
    if (!sameColumns) {
        // The edges must be in place before relayout, which does nothing while they are empty. On
        // the first call the layout requests caused by refresh are therefore ignored and this one
        // does the work.
        m_edges = m_columns.pixelEdges();
        m_description->setVisible(!m_columns.hideDetails);
        m_instructions->setVisible(!m_columns.hideDetails);
        relayout();
    }
}

// Needs m_key to be set; setKey is the caller that sees to it.
void GridActivityRow::refresh()
{
    const Activity &activity = m_key->value;
    const JSONObject &fields = activity.fields;
    m_handle->setText(QString::number(m_key->index + 1));
    m_title->setText(stringOf(fields, u"title"_s));
    m_type->setSelection(stringOf(fields, u"type"_s));
    // While the user is in the field, the stored value is not written back: it would replace a
    // number that is half typed.
    if (!m_duration->hasFocus())
        m_duration->setText(formatMinutes(activity.duration()));
    for (qsizetype i = 0; i < modeKeys().size(); ++i)
        m_modes.at(i)->setSelection(stringOf(fields, modeKeys().at(i)));
    m_aias->setSelection(activity.aiasSelection());
    m_description->setText(stringOf(fields, u"description"_s));
    m_instructions->setText(stringOf(fields, u"instructions"_s));
    // The ends of the list disable the move buttons: with four activities, index 3 cannot go down
    // because 3 + 1 is not below 4.
    m_actions.at(0)->setEnabled(m_key->index > 0);
    m_actions.at(1)->setEnabled(m_key->index + 1 < m_key->count);
    refreshNames();
    update();
}

void GridActivityRow::refreshNames()
{
    // Every row has the same controls: a screen reader hears which activity each one is for.
    const qsizetype number = m_key->index + 1;
    const qsizetype moment = m_moment.index + 1;
    const QString place = L10n::fmt(u"Activité %lld du moment %lld"_s, number, moment);
    setAccessibleName(place);
    LazyTextField *title = m_title->field();
    const QString titleName =
        L10n::fmt(u"Titre de l’activité %lld du moment %lld"_s, number, moment);
    title->setAccessibleName(titleName);
    // A title being edited has an editor of its own, which needs the name as well; at rest there
    // may be none.
    if (title->editor())
        title->editor()->setAccessibleName(titleName);
    // Starts from the button's title and not from its current accessible name, or the place would
    // be appended again at each call.
    for (GridActionButton *button : std::as_const(m_actions))
        button->setAccessibleName(L10n::fmt(u"%@ : %@"_s, button->title(), place));
    QList<QWidget *> described{
        title, m_type, m_duration, m_aias, m_description->field(), m_instructions->field()};
    for (GridPicker *mode : std::as_const(m_modes))
        described.append(mode);
    // The place goes into the description because the pickers already use their accessible name
    // for title and value.
    for (QWidget *control : std::as_const(described))
        control->setAccessibleDescription(place);
}

// The tallest text cell decides, with minimumHeight as the floor. The 8 taken off are insets of 4
// on each side, as in relayout: edges at 40 and 240 give a cell 192 wide.
int GridActivityRow::contentHeight() const
{
    int height = minimumHeight;
    if (m_edges.isEmpty())
        return height;
    const auto measure = [&](const GridTextCell *cell, int column) {
        const int width = m_edges.at(column + 1) - m_edges.at(column) - 8;
        height = std::max(height, cell->heightForWidth(width));
    };
    measure(m_title, 1);
    // With the details hidden, column 10 holds the action buttons, so measuring the two texts
    // there would be wrong.
    if (!m_columns.hideDetails) {
        measure(m_description, 10);
        measure(m_instructions, 11);
    }
    return height;
}

void GridActivityRow::relayout()
{
    if (m_edges.isEmpty())
        return;
    const int inner = contentHeight();
    // Announces the height only when it changes. A new height resizes the row, which calls
    // relayout again; the test ends that round.
    if (inner + 2 * margin != m_height) {
        m_height = inner + 2 * margin;
        updateGeometry();
    }
    // Only x and width of this rectangle are used; the vertical position comes from centre.
    const auto column = [this](int i) {
        return QRect(m_edges.at(i), 0, m_edges.at(i + 1) - m_edges.at(i), 0);
    };
    // Centres a control in the content height: with 40 available, a label 22 high starts 9 below
    // the margin. Widths are kept at 1 or more for very narrow columns.
    const auto centre = [&](QWidget *widget, int x, int width, int height) {
        widget->setGeometry(x, margin + (inner - height) / 2, std::max(width, 1), height);
    };
    const QRect number = column(0);
    centre(m_handle, number.x(), number.width(), inner);
    const auto textCell = [&](GridTextCell *cell, int i) {
        const QRect c = column(i);
        const int width = c.width() - 8;
        centre(cell, c.x() + 4, width, cell->heightForWidth(width));
    };
    textCell(m_title, 1);
    const QRect typeCell = column(2);
    // Leaves room for the type dot of paintEvent: 4 of inset, 8 for the dot and 5 of gap. In a
    // column 150 wide the picker starts at 17, is 129 wide and ends at 146, 4 before the edge.
    centre(m_type, typeCell.x() + 4 + 8 + 5, typeCell.width() - 8 - 13, GridMenuLabel::labelHeight);
    const QRect durationCell = column(3);
    // The field takes the width durationWidth gives and not the full column; paintEvent writes the
    // unit to its right.
    centre(m_duration, durationCell.x() + 4, durationWidth(m_duration, 38),
           m_duration->sizeHint().height());
    for (int i = 0; i < m_modes.size(); ++i) {
        const QRect c = column(4 + i);
        centre(m_modes.at(i), c.x() + 4, c.width() - 8, GridMenuLabel::labelHeight);
    }
    const QRect aias = column(9);
    centre(m_aias, aias.x() + 4, aias.width() - 8, GridMenuLabel::labelHeight);
    // The actions follow the last visible text: column 12 with the details shown, column 10
    // without them.
    int next = 10;
    if (!m_columns.hideDetails) {
        textCell(m_description, next++);
        textCell(m_instructions, next++);
    }
    const QRect actions = column(next);
    // Four buttons of 21 and three gaps of 2 make 90. In a column 110 wide, (110 - 8 - 90) / 2
    // leaves 6 on each side, so the first button starts at 10.
    const int buttons = 4 * GridActionButton::side + 3 * 2;
    int x = actions.x() + 4 + (actions.width() - 8 - buttons) / 2;
    for (GridActionButton *button : std::as_const(m_actions)) {
        centre(button, x, GridActionButton::side, GridActionButton::side);
        x += GridActionButton::side + 2;
    }
    // The dot, the field's background and the unit are painted from these positions, so moving the
    // controls calls for a repaint.
    update();
}

QSize GridActivityRow::sizeHint() const
{
    // The last edge is the full width of the grid; without columns the row asks for no width.
    return {m_edges.isEmpty() ? 0 : m_edges.last(), m_height};
}

bool GridActivityRow::event(QEvent *event)
{
    // A text cell grew or shrank while being edited.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return BoardCard::event(event);
}

void GridActivityRow::resizeEvent(QResizeEvent *event)
{
    BoardCard::resizeEvent(event);
    relayout();
}

void GridActivityRow::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    BoardCard::enterEvent(event);
}

void GridActivityRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    BoardCard::leaveEvent(event);
}

QMenu *GridActivityRow::contextMenu()
{
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    // The move entries copy the enabled state refresh gave the buttons, so the limits are worked
    // out in one place.
    m_menu->addAction(L10n::tr(u"Monter"_s), this, [this] { emit moveRequested(-1); })
        ->setEnabled(m_actions.at(0)->isEnabled());
    m_menu->addAction(L10n::tr(u"Descendre"_s), this, [this] { emit moveRequested(1); })
        ->setEnabled(m_actions.at(1)->isEnabled());
    m_menu->addAction(L10n::tr(u"Dupliquer"_s), this, [this] { emit duplicateRequested(); });
    m_menu->addSeparator();
    m_menu->addAction(L10n::tr(u"Supprimer…"_s), this, [this] { emit removeRequested(); });
    return m_menu;
}

void GridActivityRow::contextMenuEvent(QContextMenuEvent *event)
{
    contextMenu()->popup(event->globalPos());
    event->accept();
}

QList<QWidget *> GridActivityRow::focusChain() const
{
    // Runs in the order of the columns. The text cells contribute their inner field, which takes
    // the focus, and hidden texts are left out.
    QList<QWidget *> chain{m_title->field(), m_type, m_duration};
    for (GridPicker *picker : m_modes)
        chain.append(picker);
    chain.append(m_aias);
    if (!m_columns.hideDetails)
        chain << m_description->field() << m_instructions->field();
    for (GridActionButton *button : m_actions)
        chain.append(button);
    return chain;
}

void GridActivityRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Appearance a = StudioStyle::appearanceOf(palette());
    // Covers the whole row first, as the opaque paint attribute requires; the hover tint is then
    // laid over it.
    painter.fillRect(rect(), StudioStyle::surface(this));
    if (m_hovering)
        painter.fillRect(rect(), withAlpha(StudioStyle::primary(a), 0.035));
    // The row can be painted before its first key, in which case the type is an empty string.
    const QString typeValue = m_key ? stringOf(m_key->value.fields, u"type"_s) : QString();
    const QColor tint = StudioStyle::color(typeValue);
    painter.fillRect(QRect(0, 0, 3, height()), tint);
    painter.fillRect(QRect(0, height() - 1, width(), 1), StudioStyle::line(a));
    if (m_edges.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    // The same centre line that relayout uses, so the dot sits level with the type label. Its
    // square of 8 starts 4 above that line and 4 into column 2.
    const int middle = margin + contentHeight() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(QRectF(m_edges.at(2) + 4, middle - 4, 8, 8));
    // The line edit has no background of its own, so the row paints one behind it.
    fillRounded(painter, QRectF(m_duration->geometry()), 4,
                withAlpha(StudioStyle::primary(a), 0.045));
    painter.setFont(StudioStyle::font(11));
    painter.setPen(StudioStyle::secondary(a));
    // QRect::right is x + width - 1, so the 1 reaches the true edge and the 3 is the gap. A field
    // at 100 that is 38 wide has right at 137, and the unit starts at 141; it may run up to the
    // start of column 4.
    const int unitLeft = m_duration->geometry().right() + 1 + 3;
    const QRect unit(unitLeft, margin, m_edges.at(4) - unitLeft, contentHeight());
    painter.drawText(unit, Qt::AlignLeft | Qt::AlignVCenter, L10n::tr(u"min"_s));
}

} // namespace lumetra
