/*
 * Shows a popover in which a LaTeX formula is typed or assembled from templates, previewed and
 * handed to the controller. The code field is the centre: typing, setCode() and the template tiles
 * all change its text, and its textChanged signal leads to refresh(), which updates the preview
 * and the insert button. insert() passes the trimmed code and the m_block flag to the controller,
 * then closes. Hiding ends in hideEvent(), which clears the controller's request and gives the
 * keyboard back to the owner's window.
 */
#include "richtext/views/MathAssistant.h"

#include "model/L10n.h"
#include "richtext/MarkdownEditorController.h"
#include "richtext/MathPalette.h"
#include "richtext/views/MarkdownPreview.h"
#include "richtext/views/SegmentedPicker.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(StudioStyle::font(TextStyle::Caption, QFont::DemiBold));
    // The style sheet set in applyColors() selects labels by this property, so the value must
    // match a selector there.
    label->setProperty("mathRole", u"secondary"_s);
    return label;
}

// The alpha comes first in this form, so black at alpha 128 becomes "#80000000" and translucent
// colours survive in the style sheet.
QString rgba(QColor c) { return c.name(QColor::HexArgb); }

// A template's face: its label over its code.
class TemplateButton : public QPushButton
{
public:
    TemplateButton(const MathTemplate &item, QWidget *parent)
        : QPushButton(parent)
        , m_item(item)
    {
        setCursor(Qt::PointingHandCursor);
        setToolTip(L10n::fmt(u"Insérer : %@"_s, item.label).toHtmlEscaped());
        setAccessibleName(item.label);
        setFlat(true);
        setMinimumWidth(160);
        setFixedHeight(faceHeight());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The 11 is the 5 above and 5 below the text in paintEvent(), plus the 1 between its two
    // lines. A change to those margins has to be made here too.
    static int faceHeight()
    {
        return QFontMetrics(StudioStyle::font(TextStyle::Caption)).height() +
               QFontMetrics(monospaced()).height() + 11;
    }

protected:
    bool event(QEvent *event) override
    {
        // The base class goes first, because it applies the sheet whose height is then overridden.
        const bool handled = QPushButton::event(event);
        // A button sheet of the window the popover opens from (the outcome sheet's) sets a
        // smaller minimum height when it polishes the tile, and the face was cut in half.
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
            setFixedHeight(faceHeight());
        return handled;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Appearance a = StudioStyle::appearanceOf(palette());
        QColor fill = StudioStyle::primary(a);
        fill.setAlphaF(isDown() ? 0.14f : underMouse() ? 0.09f : 0.05f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 7, 7);
        const QRect inner = rect().adjusted(8, 5, -8, -5);
        const QFont labelFont = StudioStyle::font(TextStyle::Caption, QFont::Medium);
        const QFontMetrics lm(labelFont);
        p.setFont(labelFont);
        p.setPen(StudioStyle::primary(a));
        // drawText() takes a baseline, so the ascent is added to the top of the line. The code
        // line below starts one pixel under the label's full height.
        p.drawText(inner.topLeft() + QPoint(0, lm.ascent()),
                   lm.elidedText(m_item.label, Qt::ElideRight, inner.width()));
        const QFont codeFont = monospaced();
        const QFontMetrics cm(codeFont);
        p.setFont(codeFont);
        p.setPen(StudioStyle::secondary(a));
        p.drawText(inner.topLeft() + QPoint(0, lm.height() + 1 + cm.ascent()),
                   cm.elidedText(m_item.code, Qt::ElideRight, inner.width()));
    }

private:
    static QFont monospaced()
    {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setPixelSize(10);
        return f;
    }

    MathTemplate m_item;
};

} // namespace

// Builds the controls from top to bottom, then loads the controller's selected formula into them.
// That load must stay near the end: setting the code triggers refresh(), which uses m_preview and
// m_insert.
MathAssistant::MathAssistant(MarkdownEditorController *controller, QWidget *parent)
    // A frameless dialog window rather than a popup: the math preview's web view, created while
    // the popover is open, ends a popup's keyboard grab on X, and the keys then reached the text
    // behind. Clicks outside still close it (see eventFilter).
    : QFrame(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_controller(controller)
{
    setAccessibleName(L10n::tr(u"Insérer une formule"_s));
    // Filtering the whole application is what lets eventFilter() see presses in other windows. Qt
    // drops the filter when this object is destroyed.
    QApplication::instance()->installEventFilter(this);
    setObjectName(u"MathAssistant"_s);
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    // The popover always takes the size its content asks for, as the category changes too: a
    // window left at an older or a squeezed height cut the template tiles.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    auto *title = new QLabel(L10n::tr(u"Insérer une formule"_s), this);
    title->setFont(StudioStyle::font(TextStyle::Headline, QFont::DemiBold));
    auto *hint = new QLabel(L10n::tr(u"Saisissez du LaTeX ou partez d’un modèle."_s), this);
    hint->setFont(StudioStyle::font(TextStyle::Callout));
    hint->setProperty("mathRole", u"secondary"_s);
    heading->addWidget(title);
    heading->addWidget(hint);
    column->addLayout(heading);

    auto *placement = new SegmentedPicker(this);
    placement->setAccessibleName(L10n::tr(u"Position"_s));
    placement->addSegment(L10n::tr(u"Dans le texte"_s));
    placement->addSegment(L10n::tr(u"Centrée"_s));
    m_placement = placement->group();
    // The segments' order carries the meaning: index 1, the second one added, is the centred form,
    // and setBlock() uses the same numbers to find the buttons.
    connect(placement, &SegmentedPicker::selected, this, [this](int i) { setBlock(i == 1); });
    column->addWidget(placement, 0, Qt::AlignLeft);

    auto *latex = new QVBoxLayout;
    latex->setSpacing(4);
    QLabel *latexCaption = caption(u"LaTeX"_s, this);
    latex->addWidget(latexCaption);
    m_code = new QPlainTextEdit(this);
    m_code->setObjectName(u"MathCode"_s);
    // Named by its caption: a placeholder is no name for assistive tools.
    m_code->setAccessibleName(latexCaption->text());
    latexCaption->setBuddy(m_code);
    m_code->setPlaceholderText(L10n::tr(u"Ex. : \\frac{a}{b}"_s));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    m_code->setFont(mono);
    m_code->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab, so the keyboard can leave the
    // field.
    m_code->setTabChangesFocus(true);
    m_code->document()->setDocumentMargin(8);
    m_code->installEventFilter(this);
    const int line = QFontMetrics(mono).lineSpacing();
    // The 16 is the document margin of 8 above and below. With a line spacing of 16, two lines
    // need 2 * 16 + 16 = 48.
    m_code->setMinimumHeight(2 * line + 16);
    m_code->setMaximumHeight(2 * line + 16);
    connect(m_code, &QPlainTextEdit::textChanged, this, [this, line] {
        // The field grows with its line breaks between two and six lines; wrapped lines do not
        // count. At a spacing of 16, four lines give 80, and ten are held at 112 and scroll.
        const int lines = std::clamp(m_code->document()->blockCount(), 2, 6);
        m_code->setFixedHeight(lines * line + 16);
        refresh();
    });
    latex->addWidget(m_code);
    column->addLayout(latex);

    auto *previewColumn = new QVBoxLayout;
    previewColumn->setSpacing(4);
    previewColumn->addWidget(caption(L10n::tr(u"Aperçu"_s), this));
    auto *previewBox = new QFrame(this);
    previewBox->setObjectName(u"MathPreviewBox"_s);
    auto *previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(8, 8, 8, 8);
    m_preview = new MarkdownPreview(previewBox);
    // This is the box's minimum of 34 less its margins of 8 above and below, leaving 18.
    m_preview->setMinimumHeight(34 - 16);
    previewLayout->addWidget(m_preview);
    previewBox->setMinimumHeight(34);
    previewColumn->addWidget(previewBox);
    column->addLayout(previewColumn);

    auto *templates = new QVBoxLayout;
    templates->setSpacing(6);
    templates->addWidget(caption(L10n::tr(u"Modèles"_s), this));
    auto *categories = new SegmentedPicker(this, true);
    categories->setAccessibleName(L10n::tr(u"Catégorie"_s));
    for (const MathCategory &c : MathPalette::categories())
        categories->addSegment(c.name);
    m_categories = categories->group();
    connect(categories, &SegmentedPicker::selected, this, &MathAssistant::setCategory);
    templates->addWidget(categories, 0, Qt::AlignLeft);
    m_grid = new QGridLayout;
    m_grid->setSpacing(6);
    templates->addLayout(m_grid);
    column->addLayout(templates);

    auto *footer = new QHBoxLayout;
    auto *syntax = new QLabel(L10n::tr(u"$…$ dans le texte · $$…$$ centrée"_s), this);
    syntax->setTextFormat(Qt::PlainText);
    syntax->setFont(StudioStyle::font(TextStyle::Caption));
    syntax->setProperty("mathRole", u"tertiary"_s);
    footer->addWidget(syntax);
    footer->addStretch(1);
    auto *cancelBox = new QWidget(this);
    auto *cancelLayout = new QHBoxLayout(cancelBox);
    cancelLayout->setContentsMargins(0, 0, 0, 0);
    auto *cancel = new QPushButton(L10n::tr(u"Annuler"_s), cancelBox);
    cancelLayout->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *insertBox = new QWidget(this);
    auto *insertLayout = new QHBoxLayout(insertBox);
    insertLayout->setContentsMargins(0, 0, 0, 0);
    m_insert = new QPushButton(L10n::tr(u"Insérer"_s), insertBox);
    m_insert->setDefault(true);
    insertLayout->addWidget(m_insert);
    connect(m_insert, &QPushButton::clicked, this, &MathAssistant::insert);
    footer->addWidget(cancelBox);
    footer->addWidget(insertBox);
    column->addLayout(footer);
    studioButtons(cancelBox);
    studioButtons(insertBox, true);

    if (m_controller) {
        // A formula selected in the text opens for editing with its code and placement.
        const MarkdownEditorController::Formula start = m_controller->selectedFormula();
        m_code->setPlainText(start.code);
        m_code->moveCursor(QTextCursor::End);
        m_block = start.block;
    }
    // m_block already has its value here, so a selection signal from the picker would return at
    // once from setBlock().
    placement->setCurrent(m_block ? 1 : 0);
    categories->setCurrent(0);
    fillTemplates();
    applyColors();
    // The frame's width is known once the sheet has given it its border.
    column->addStrut(popoverWidth - 2 * 18 - 2 * frameWidth());
    // The refresh set off by setPlainText() ran before m_block was assigned, so the preview is
    // brought up to date once more.
    refresh();
}

void MathAssistant::applyColors()
{
    // The sheet below changes this widget's own palette: the appearance is the window's.
    const Appearance a = StudioStyle::appearanceOf(this);
    QColor field = StudioStyle::field(a);
    // The preview box uses the field's colour at 60 % of its opacity, so a fully opaque field
    // gives 0.6.
    QColor previewFill = field;
    previewFill.setAlphaF(previewFill.alphaF() * 0.6f);
    // Setting the sheet changes the palette and would call this method again through
    // changeEvent().
    m_settingPalette = true;
    setStyleSheet(uR"(#MathAssistant { background: %1; border: 1px solid %2; border-radius: 10px; }
#MathCode { background: %3; border-radius: 8px; color: %4; }
#MathPreviewBox { background: %5; border-radius: 8px; }
QLabel[mathRole="secondary"] { color: %6; }
QLabel[mathRole="tertiary"] { color: %7; })"_s.arg(
        rgba(StudioStyle::surface(a)), rgba(StudioStyle::line(a)), rgba(field),
        rgba(StudioStyle::primary(a)), rgba(previewFill), rgba(StudioStyle::secondary(a)),
        rgba(StudioStyle::tertiary(a))));
    m_settingPalette = false;
}

void MathAssistant::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_settingPalette)
        applyColors();
}

void MathAssistant::showBelow(QWidget *anchor)
{
    // The size must be settled before the position, which is computed from width() and height().
    adjustSize();
    // The popover is centred under the anchor with a gap of 6. For an anchor 30 wide and a popover
    // 600 wide, the left edge lies 15 - 300 = -285 from the anchor's.
    QPoint at =
        anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height() + 6));
    if (const QScreen *screen = anchor->screen()) {
        const QRect free = screen->availableGeometry();
        // The inner max() keeps the upper bound from falling below the lower one, which
        // std::clamp() does not allow. A popover larger than the screen is therefore pinned to the
        // left or top edge.
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - width())));
        at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - height())));
    }
    move(at);
    show();
    raise();
    activateWindow();
    m_code->setFocus(Qt::PopupFocusReason);
}

QString MathAssistant::code() const { return m_code->toPlainText(); }

void MathAssistant::setCode(const QString &code)
{
    // This raises textChanged, so the field's height and the preview follow without a further
    // call.
    m_code->setPlainText(code);
    m_code->moveCursor(QTextCursor::End);
}

void MathAssistant::setBlock(bool block)
{
    if (block == m_block)
        return;
    // The value is stored before the button is checked, so a signal coming back from the picker
    // finds nothing to change. Checking the button keeps the picker right when the call did not
    // come from it.
    m_block = block;
    if (QAbstractButton *b = m_placement->button(block ? 1 : 0))
        b->setChecked(true);
    refresh();
}

void MathAssistant::setCategory(int category)
{
    // An index outside the palette is ignored and the current category stays.
    if (category == m_category || category < 0 || category >= int(MathPalette::categories().size()))
        return;
    m_category = category;
    if (QAbstractButton *b = m_categories->button(category))
        b->setChecked(true);
    fillTemplates();
}

void MathAssistant::fillTemplates()
{
    // Deleting the tiles also removes them from the grid. A tile's click never leads here, since
    // insertTemplate() only changes the code, so no tile is deleted during its own click.
    qDeleteAll(m_templates);
    m_templates.clear();
    const QList<MathTemplate> items = MathPalette::categories().value(m_category).items;
    constexpr int columns = 3; // cells of at least 160 in the popover's 544 inner points
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new TemplateButton(items[i], this);
        connect(button, &QPushButton::clicked, this,
                [this, code = items[i].code] { insertTemplate(code); });
        // Tiles fill row by row: with three columns, tile 4 lands in row 1, column 1.
        m_grid->addWidget(button, i / columns, i % columns);
        m_templates.append(button);
    }
}

void MathAssistant::insertTemplate(const QString &templateCode)
{
    setCode(MathPalette::appended(code(), templateCode));
    // The click moved the focus to the tile; the field takes it back so that typing can go on.
    m_code->setFocus(Qt::OtherFocusReason);
}

void MathAssistant::refresh()
{
    // White space alone counts as no formula, the same test that insert() makes.
    const bool blank = code().trimmed().isEmpty();
    m_insert->setEnabled(!blank);
    m_preview->setContent(MathPalette::previewText(code(), m_block), 16,
                          L10n::tr(u"La formule apparaîtra ici."_s));
}

void MathAssistant::insert()
{
    const QString trimmed = code().trimmed();
    // Return in the code field calls this directly, past the disabled button, so blank code has to
    // be refused here as well.
    if (trimmed.isEmpty())
        return;
    // The controller may change the request during insertFormula(), which can close and destroy
    // this popover. The guard is checked before it is touched again.
    QPointer<MathAssistant> self(this);
    if (m_controller)
        m_controller->insertFormula(trimmed, m_block);
    if (self)
        close();
}

bool MathAssistant::eventFilter(QObject *watched, QEvent *event)
{
    // A press anywhere outside the popover closes it, as a popover does.
    if (event->type() == QEvent::MouseButtonPress && isVisible() && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() != this) {
        close();
        // Returning false lets the press go on to the widget it was aimed at, so one click both
        // closes the popover and acts there.
        return false;
    }
    if (watched == m_code && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return inserts the formula and is swallowed even when the code is blank. Shift+Return
        // passes through and breaks the line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            insert();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void MathAssistant::keyPressEvent(QKeyEvent *event)
{
    // A QFrame has no Escape handling of its own, even with the dialog window flag, so it is done
    // here.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void MathAssistant::hideEvent(QHideEvent *event)
{
    // Closing after an insertion passes through here too, so the request is cleared in one place
    // whatever hid the popover.
    QFrame::hideEvent(event);
    // The editor behind takes the keyboard back, with the field it had.
    if (QWidget *owner = parentWidget())
        owner->window()->activateWindow();
    // Clicking outside, Escape and "Annuler" all end the request without inserting.
    if (m_controller)
        m_controller->setMathRequest(std::nullopt);
}

} // namespace lumetra
