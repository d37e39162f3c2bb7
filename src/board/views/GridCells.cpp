/*
 * Paints and drives the small controls a grid row is made of: menu labels, text cells, icon
 * buttons and dashed buttons. The menu labels share one path: a click calls menu(), the subclass
 * fills a fresh QMenu, and a chosen entry emits picked; the shown value changes when the owner
 * calls setSelection. Text cells wrap a LazyTextField, pass its edits on as signals and derive
 * their own height from it. The controls keep their own hover flag, which the enter and leave
 * events set before asking for a repaint.
 */
#include "board/views/GridCells.h"

#include "board/views/CardControls.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "richtext/views/InlineFormulas.h"
#include "style/FA.h"
#include "style/GrowingTextEdit.h"
#include "style/LazyTextField.h"
#include "style/StudioStyle.h"

#include <QActionGroup>
#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The image is rendered in device pixels, so its size is divided by its own ratio before it is
// centred. An image 24 pixels wide with a ratio of 2 covers 12 logical units and, in a box 21
// wide, starts 4.5 from the left edge.
void drawIcon(QPainter &painter, const QWidget &widget, const QString &name, qreal size,
              const QColor &color, const QRectF &box)
{
    const QImage image = FA::render(name, size, color, widget.devicePixelRatioF());
    const QSizeF logical = QSizeF(image.size()) / image.devicePixelRatio();
    painter.drawImage(
        QRectF(box.center() - QPointF(logical.width(), logical.height()) / 2, logical), image);
}

} // namespace

QColor GridMenuLabel::ink() { return QColor(17, 24, 39); }

GridMenuLabel::GridMenuLabel(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(labelHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The menu is built on the click, so its check mark follows the selection of that moment.
    // popup returns without waiting for a choice, which lets startOnChecked run on the open menu;
    // the choice arrives later through an action's triggered signal.
    connect(this, &QAbstractButton::clicked, this, [this] {
        QMenu *shown = menu();
        shown->popup(mapToGlobal(QPoint(0, height())));
        startOnChecked(shown);
    });
}

void GridMenuLabel::setFill(const std::optional<QColor> &fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

QMenu *GridMenuLabel::menu()
{
    // deleteLater lets the previous menu finish an event it may still be handling. A pointer kept
    // from an earlier call dangles once the event loop has run, so callers should ask again each
    // time.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    fillMenu(*m_menu);
    return m_menu;
}

QSize GridMenuLabel::sizeHint() const
{
    // The font has to be the one paintEvent picks, which also depends on whether there is a fill.
    // The 24 added to the text are the two insets of 6, a gap of 4 and 8 for the chevron: a text
    // 70 wide asks for 94, and no text at all gives the 24 of minimumSizeHint.
    const QFont font =
        StudioStyle::font(m_fill ? 11 : 12, m_fill ? QFont::DemiBold : QFont::Normal);
    return {QFontMetrics(font).horizontalAdvance(text()) + 6 + 4 + 8 + 6, labelHeight};
}

void GridMenuLabel::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GridMenuLabel::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GridMenuLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance a = StudioStyle::appearanceOf(palette());
    // A pen 1 wide is centred on its path, so the half-unit inset puts the border on whole pixels
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Background and border start transparent: without a fill, hover or focus, just the text and
    // the chevron show.
    QColor text, chevron, background(Qt::transparent), border(Qt::transparent);
    QFont font;
    if (m_fill) {
        font = StudioStyle::font(11, QFont::DemiBold);
        // On a fill the text keeps the fixed ink in light and dark appearance alike, because the
        // fill does not follow the theme either.
        text = ink();
        chevron = withAlpha(ink(), 0.7);
        background = m_hovering ? m_fill->darker(103) : *m_fill;
        border = withAlpha(ink(), m_hovering ? 0.9 : 0.35);
    } else {
        font = StudioStyle::font(12);
        text = StudioStyle::primary(a);
        chevron = StudioStyle::secondary(a);
        if (m_hovering) {
            background = withAlpha(StudioStyle::primary(a), 0.06);
            border = StudioStyle::line(a);
        }
    }
    // Comes after both branches so that the focus colour replaces whichever border they chose.
    if (hasFocus())
        border = withAlpha(StudioStyle::accent(a), 0.8);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QPainterPath shape = rounded(box, 4);
    painter.fillPath(shape, background);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);

    const int chevronSide = FA::side(8);
    const QRectF chevronBox(width() - 6 - chevronSide, 0, chevronSide, height());
    drawIcon(painter, *this, u"chevron.up.chevron.down"_s, 8, chevron, chevronBox);
    painter.setFont(font);
    painter.setPen(text);
    // The text starts at 6 and ends 2 before the chevron. With a label 100 wide and a chevron side
    // of 8, the chevron starts at 86 and the text gets 78; a longer text is cut with an ellipsis.
    const int textWidth = int(chevronBox.left()) - 2 - 6;
    painter.drawText(QRectF(6, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(this->text(), Qt::ElideRight, textWidth));
}

GridPicker::GridPicker(const QString &title, const QList<Choice> &choices, QWidget *parent)
    : GridMenuLabel(parent)
    , m_title(title)
    , m_choices(choices)
{
    // Gives the label its text, tooltip and accessible name before the owner sets a value.
    setSelection(QString());
}

QString GridPicker::iconName(const QString &choiceId)
{
    return StudioStyle::symbols().contains(choiceId) ? choiceId : u"circle"_s;
}

void GridPicker::setSelection(const QString &selection)
{
    const QString shown = Pedagogy::label(selection, m_choices);
    // On the constructor's call the id already matches and the text may match too. The tooltip is
    // still empty then, and testing it lets that call through to set the tooltip and the
    // accessible name.
    if (selection == m_selection && shown == text() && !toolTip().isEmpty())
        return;
    m_selection = selection;
    setText(shown);
    const QString help = L10n::fmt(u"%@ : %@"_s, m_title, shown);
    setToolTip(help.toHtmlEscaped());
    setAccessibleName(help);
    update();
}

void GridPicker::fillMenu(QMenu &menu)
{
    menu.setTitle(m_title);
    menu.addSection(m_title);
    // An action group is exclusive by default, so at most one entry carries the check mark. As a
    // child of the menu it is destroyed with it. When the stored id is not among the choices, the
    // menu opens with nothing checked.
    auto *group = new QActionGroup(&menu);
    for (const Choice &choice : std::as_const(m_choices)) {
        const QString icon = iconName(choice.id);
        QAction *action = menu.addAction(FA::icon(icon), choice.label);
        action->setProperty("iconName", icon);
        action->setCheckable(true);
        action->setChecked(choice.id == m_selection);
        action->setData(choice.id);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, id = choice.id] { emit picked(id); });
    }
}

QList<GridAIASPicker::Level> GridAIASPicker::makeLevels(const QString &language)
{
    // The tr calls sit inside the lambda so that they run under the requested language rather than
    // that of the interface. The colours are RGB values without an alpha byte, which setSelection
    // adds.
    return L10n::withLanguage(language, [] {
        return QList<Level>{
            {u"1"_s, L10n::tr(u"Sans IA"_s), 0x64DEFF},
            {u"2"_s, L10n::tr(u"Planification"_s), 0xC1FFD2},
            {u"3"_s, L10n::tr(u"Collaboration"_s), 0xCFDEFF},
            {u"4"_s, L10n::tr(u"IA intégrale"_s), 0xFFFECB},
            {u"5"_s, L10n::tr(u"Exploration"_s), 0xFFC1EE},
        };
    });
}

const QList<GridAIASPicker::Level> &GridAIASPicker::frenchLevels()
{
    static const QList<Level> levels = makeLevels(u"fr"_s);
    return levels;
}

const QList<GridAIASPicker::Level> &GridAIASPicker::englishLevels()
{
    static const QList<Level> levels = makeLevels(u"en"_s);
    return levels;
}

const QList<GridAIASPicker::Level> &GridAIASPicker::levels()
{
    // French is the fallback: a language other than "en" gets the French list.
    return L10n::language() == u"en"_s ? englishLevels() : frenchLevels();
}

namespace {

// Returns null for an id that is not a level, such as "undecided" or "not_applicable"; callers use
// that to choose between pill and plain text. The pointer leads into a static list that lives
// until the program ends, so it may be kept and must not be deleted.
const GridAIASPicker::Level *levelOf(const QString &selection)
{
    for (const GridAIASPicker::Level &level : GridAIASPicker::levels()) {
        if (level.id == selection)
            return &level;
    }
    return nullptr;
}

} // namespace

QString GridAIASPicker::titleFor(const QString &selection)
{
    if (const Level *level = levelOf(selection))
        return u"AIAS "_s + level->id + u" · "_s + level->label;
    // A value that is neither a level nor "not_applicable" reads as undecided, whereas GridPicker
    // would show an unknown id as it stands.
    return selection == u"not_applicable"_s ? L10n::tr(u"Non pertinent"_s)
                                            : L10n::tr(u"À définir"_s);
}

GridAIASPicker::GridAIASPicker(QWidget *parent)
    : GridMenuLabel(parent)
{
    setSelection(u"undecided"_s);
}

void GridAIASPicker::setSelection(const QString &selection)
{
    const QString title = titleFor(selection);
    // The title is compared as well as the id, because the same level reads differently once the
    // interface language has changed.
    if (selection == m_selection && title == text())
        return;
    m_selection = selection;
    setText(title);
    std::optional<QColor> fill;
    // The top byte makes the colour opaque: level 1 becomes 0xFF64DEFF. Without a level the fill
    // stays empty, which takes the label back to the theme's colours.
    if (const Level *level = levelOf(selection))
        fill = QColor::fromRgb(QRgb(0xFF000000u | level->color));
    setFill(fill);
    setToolTip(L10n::fmt(u"Place de l’IA · AIAS 2.1 : %@"_s, title).toHtmlEscaped());
    setAccessibleName(L10n::fmt(u"AIAS : %@"_s, title));
    update();
}

void GridAIASPicker::fillMenu(QMenu &menu)
{
    menu.setTitle(L10n::tr(u"AIAS"_s));
    menu.addSection(L10n::tr(u"AIAS"_s));
    auto *group = new QActionGroup(&menu);
    // This helper may capture by reference because it is used only within this call. The lambda
    // connected inside it runs later, when the menu is used, and so keeps its own copy of value.
    auto add = [&](const QString &label, const QString &value) {
        QAction *action = menu.addAction(label);
        action->setCheckable(true);
        action->setChecked(value == m_selection);
        action->setData(value);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, value] { emit picked(value); });
    };
    add(L10n::tr(u"À définir"_s), u"undecided"_s);
    add(L10n::tr(u"Non pertinent"_s), u"not_applicable"_s);
    for (const Level &level : levels())
        add(L10n::format(L10n::tr(u"%@ — %@"_s), {level.id, level.label}, L10n::locale()),
            level.id);
}

GridTextCell::GridTextCell(const QString &label, bool bold, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    m_field =
        new LazyTextField(label, StudioStyle::font(12, bold ? QFont::DemiBold : QFont::Normal), 1,
                          maximumEditingLines, 1, this);
    m_field->setAccessibleName(label);
    // Titles are plain text on one line; the other cells hold the fields' Markdown, formulas
    // included.
    m_field->setOneLine(bold);
    if (!bold)
        InlineFormulas::attach(m_field);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_field, &LazyTextField::textEdited, this, [this](const QString &text) {
        refreshToolTip();
        emit textEdited(text);
    });
    joinEditor(m_field);
    // paintEvent draws a different frame while editing, so entering and leaving need a repaint.
    connect(m_field, &LazyTextField::editingChanged, this, [this](bool editing) {
        update();
        emit editingChanged(editing);
    });
    refreshToolTip();
}

QString GridTextCell::text() const { return m_field->text(); }

void GridTextCell::setText(const QString &text)
{
    // An unchanged text is not handed to the field again. When the user's own typing comes back
    // through a refresh of the row, the field is left alone.
    if (text == m_field->text())
        return;
    m_field->setText(text);
    refreshToolTip();
}

void GridTextCell::refreshToolTip()
{
    const QString text = m_field->text();
    // An empty cell shows its label, so the pointer still tells what belongs there. Qt tooltips
    // switch to rich text when the string looks like HTML; escaping keeps typed tags from being
    // interpreted.
    setToolTip((text.isEmpty() ? m_label : text).toHtmlEscaped());
}

QSize GridTextCell::sizeHint() const { return {100, heightForWidth(100)}; }

QSize GridTextCell::minimumSizeHint() const
{
    return {12, m_field->minimumSizeHint().height() + 8};
}

int GridTextCell::heightForWidth(int width) const
{
    // Takes off the side insets of 6 each and adds 4 above and 4 below, the same numbers place
    // uses; changing one means changing both. At a width of 112 the field is measured at 100, and
    // a field 30 high makes the cell 38. The maximum keeps the measured width at 1 or more in a
    // very narrow cell.
    return m_field->heightForWidth(std::max(width - 12, 1)) + 8;
}

void GridTextCell::place()
{
    // The field gets the height its text needs, not the height the cell has at the moment; the
    // cell catches up through its height hint.
    m_field->setGeometry(6, 4, std::max(width() - 12, 1), m_field->heightForWidth(width() - 12));
}

bool GridTextCell::event(QEvent *event)
{
    // The field grew or shrank while editing: so does the cell, and with it the row.
    if (event->type() == QEvent::LayoutRequest) {
        // Qt sends LayoutRequest to the parent when a child's size hint changes. This cell has no
        // layout to answer it, so it places the field itself, then tells its own parent through
        // updateGeometry and the row through the signal.
        place();
        updateGeometry();
        emit heightHintChanged();
    }
    return QWidget::event(event);
}

void GridTextCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void GridTextCell::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void GridTextCell::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void GridTextCell::paintEvent(QPaintEvent *)
{
    const bool editing = m_field->editing();
    // At rest nothing is painted and the row's background shows through.
    if (!editing && !m_hovering)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance a = StudioStyle::appearanceOf(palette());
    const QPainterPath shape = rounded(QRectF(rect()), 4);
    painter.fillPath(shape, withAlpha(StudioStyle::primary(a), 0.05));
    if (editing) {
        // The stroke is centred on its path, so a pen 2 wide is inset by 1 to stay inside the
        // widget, and the radius drops from 4 to 3 to follow the corners of the fill. The hover
        // line does the same with 0.5 and 3.5.
        painter.setPen(QPen(withAlpha(StudioStyle::accent(a), 0.8), 2));
        painter.drawPath(rounded(QRectF(rect()).adjusted(1, 1, -1, -1), 3));
    } else {
        painter.setPen(QPen(StudioStyle::line(a), 1));
        painter.drawPath(rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3.5));
    }
}

GridActionButton::GridActionButton(const QString &title, const QString &systemImage,
                                   bool destructive, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_image(systemImage)
    , m_destructive(destructive)
{
    setFixedSize(side, side);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(title.toHtmlEscaped());
    setAccessibleName(title);
}

void GridActionButton::enterEvent(QEnterEvent *event)
{
    // A disabled button does not light up when the pointer enters it.
    m_hovering = isEnabled();
    update();
    QAbstractButton::enterEvent(event);
}

void GridActionButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GridActionButton::changeEvent(QEvent *event)
{
    // A button can be disabled while the pointer rests on it, as when a click on its Up button
    // brings a row to the top. Without this reset it would keep its hover look until the pointer
    // left.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_hovering = false;
    QAbstractButton::changeEvent(event);
}

void GridActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity covers everything painted below, so a disabled button dims as a whole and needs
    // no separate colours.
    painter.setOpacity(isEnabled() ? 1 : disabledOpacity);
    const Appearance a = StudioStyle::appearanceOf(palette());
    const QColor red(0xFF, 0x3B, 0x30);
    QColor symbol = StudioStyle::secondary(a);
    if (m_hovering) {
        symbol = m_destructive ? red : StudioStyle::primary(a);
        painter.fillPath(rounded(QRectF(rect()), 4),
                         m_destructive ? withAlpha(red, 0.12)
                                       : withAlpha(StudioStyle::primary(a), 0.07));
    }
    if (hasFocus()) {
        // The inset of 0.75 is half the pen width, which keeps the ring within the button.
        painter.setPen(QPen(withAlpha(StudioStyle::accent(a), 0.8), 1.5));
        painter.drawPath(rounded(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 3.5));
    }
    drawIcon(painter, *this, m_image, 10, symbol, QRectF(rect()));
}

// The font is kept in m_font and not set on the widget, so measuring and painting both have to
// name it; the widget's own font would give a wrong size.
GridDashedButton::GridDashedButton(const QString &label, qreal fontSize, QMargins padding,
                                   qreal radius, QWidget *parent)
    : QAbstractButton(parent)
    , m_font(StudioStyle::font(fontSize))
    , m_padding(padding)
    , m_radius(radius)
{
    setText(label);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize GridDashedButton::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    // The padding is added around the text: a text 80 wide with 10 on each side asks for 100.
    // paintEvent removes the same margins before it draws.
    return {metrics.horizontalAdvance(text()) + m_padding.left() + m_padding.right(),
            metrics.height() + m_padding.top() + m_padding.bottom()};
}

void GridDashedButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GridDashedButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GridDashedButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? pressedOpacity : 1);
    const Appearance a = StudioStyle::appearanceOf(palette());
    if (m_hovering)
        painter.fillPath(rounded(QRectF(rect()), 5), withAlpha(StudioStyle::accent(a), 0.06));
    QPen dash(hasFocus() ? withAlpha(StudioStyle::accent(a), 0.8) : StudioStyle::line(a), 1);
    // Dash lengths count in pen widths. With a pen 1 wide they are 4 drawn and 3 left out; a wider
    // pen would stretch both.
    dash.setDashPattern({4, 3});
    painter.setPen(dash);
    painter.drawPath(rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius));
    painter.setFont(m_font);
    // The pen also gives the text its colour, so it replaces the dashed one once the outline is
    // drawn.
    painter.setPen(m_hovering ? StudioStyle::accent(a) : StudioStyle::secondary(a));
    painter.drawText(rect().marginsRemoved(m_padding), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace lumetra
