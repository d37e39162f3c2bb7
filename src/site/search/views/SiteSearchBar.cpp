/*
 * Shows the search field, its clear button and the category chips, and passes what the user does
 * to the model. Typing and chip clicks call the model's setters; its signals lead to sync(), which
 * sets the widgets from the model's query and category. Focus belongs to the field alone, so
 * eventFilter() calls sync() for it as well. The search results play no part here.
 */
#include "site/search/views/SiteSearchBar.h"

#include "model/L10n.h"
#include "site/search/SiteSearchModel.h"
#include "style/FA.h"
#include "style/FlowLayout.h"
#include "style/IconButton.h"
#include "style/StudioStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Added on both sides by sizeHint(); paintEvent() just centres the text, so the margins exist only
// through the hint.
constexpr int chipPaddingX = 8;
constexpr int chipPaddingY = 3;

// The field row's rounded backing in the design's field colour.
class FieldRow : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(StudioStyle::field(this));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

SiteSearchChip::SiteSearchChip(SiteSearchCategory category, QWidget *parent)
    : QAbstractButton(parent)
    , m_category(category)
{
    setText(label(category));
    setCursor(Qt::PointingHandCursor);
    // Tab can reach a chip, but a click doesn't take the focus from the field. With an empty query
    // the chips are visible only while the field has focus, so losing it on the press would hide
    // them before the click is complete.
    setFocusPolicy(Qt::TabFocus);
    // Checked is how a selected chip shows to accessibility.
    setCheckable(true);
}

void SiteSearchChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The selected text is semi-bold and may be wider, so the layout has to ask for the size again
    // before the repaint.
    updateGeometry();
    update();
}

QSize SiteSearchChip::sizeHint() const
{
    // Must be the font that paintEvent() uses, or the text would not fit its box. A text 40 wide
    // and 15 high gives a chip of 56 by 21.
    const QFontMetrics metrics(
        StudioStyle::font(TextStyle::Caption, m_selected ? QFont::DemiBold : QFont::Normal));
    return {metrics.horizontalAdvance(text()) + 2 * chipPaddingX,
            metrics.height() + 2 * chipPaddingY};
}

void SiteSearchChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The outline appears only with keyboard focus, while selection shows in the fill and the
    // weight, so a chip can show both at once.
    painter.setPen(hasFocus() ? QPen(StudioStyle::accent(this), 1.5) : Qt::NoPen);
    // The palette's selection blue: deeper than the accent, so white text keeps 4.5:1.
    painter.setBrush(m_selected ? palette().color(QPalette::Highlight) : StudioStyle::field(this));
    // A radius of half the height makes the ends full half circles at any font size.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(
        StudioStyle::font(TextStyle::Caption, m_selected ? QFont::DemiBold : QFont::Normal));
    painter.setPen(m_selected ? QColor(Qt::white) : StudioStyle::primary(this));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

SiteSearchBar::SiteSearchBar(SiteSearchModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(u"siteSearchBar"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 4);
    layout->setSpacing(8);

    m_row = new FieldRow(this);
    m_row->setObjectName(u"siteSearchField"_s);
    m_row->setToolTip(
        L10n::fmt(u"Aide, modèles, scénarios partagés, compétences, prompts et références de %@ "
                  u"(Ctrl+Alt+F)"_s,
                  SiteSearch::host())
            .toHtmlEscaped());
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(9, 6, 9, 6);
    row->setSpacing(6);
    m_glass = new FA(u"investigate"_s, 12, m_row);
    m_glass->setColor(StudioStyle::secondary(this));
    row->addWidget(m_glass);
    m_field = new QLineEdit(m_row);
    m_field->setObjectName(u"siteSearch"_s);
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setPlaceholderText(L10n::tr(u"Rechercher"_s));
    m_field->setAccessibleName(
        L10n::fmt(u"Rechercher sur %@ : aide, modèles, scénarios partagés…"_s, SiteSearch::host()));
    // No spelling correction: a QLineEdit offers none, and none is installed on it.
    applyColours();
    // From here on Escape and focus changes of the field pass through eventFilter() before the
    // field handles them.
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    m_clear = new IconButton(
        L10n::tr(u"Effacer la recherche"_s), u"xmark.circle.fill"_s, 12, [this] { clear(); },
        m_row);
    m_clear->setObjectName(u"siteSearchClear"_s);
    row->addWidget(m_clear);
    layout->addWidget(m_row);

    m_chips = new QWidget(this);
    m_chips->setObjectName(u"siteSearchChips"_s);
    m_chips->setAccessibleName(L10n::tr(u"Filtrer par catégorie"_s));
    auto *flow = new FlowLayout(5, m_chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (SiteSearchCategory category : siteSearchCategories()) {
        auto *chip = new SiteSearchChip(category, m_chips);
        connect(chip, &QAbstractButton::clicked, this, [this, category] {
            m_model.setCategory(category);
            sync(); // the click toggled the chip, even when its category was already chosen
        });
        m_chipButtons.append(chip);
        flow->addWidget(chip);
    }
    layout->addWidget(m_chips);

    // textChanged also fires when code sets the text, which is why sync() blocks the field's
    // signals while it writes.
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_model.setQuery(text); });
    connect(&m_model, &SiteSearchModel::queryChanged, this, &SiteSearchBar::sync);
    connect(&m_model, &SiteSearchModel::categoryChanged, this, &SiteSearchBar::sync);
    // The model may already hold a query and a category when the bar is built, so the first state
    // is taken from it too.
    sync();
}

// Text left in the field keeps the chips visible after the focus has moved on; an empty field
// without focus hides them.
bool SiteSearchBar::expanded() const { return m_field->hasFocus() || !m_model.query().isEmpty(); }

void SiteSearchBar::focusField() { m_field->setFocus(Qt::ShortcutFocusReason); }

// setQuery() sends no signal when the query is already empty, and clearFocus() causes no event
// when the field has no focus. The last sync() updates the widgets whichever of them had an
// effect.
void SiteSearchBar::clear()
{
    m_model.setQuery(QString());
    m_field->clearFocus();
    sync();
}

bool SiteSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape) {
                clear();
                // Reported as handled, so Escape reaches neither the field nor a parent that might
                // act on it. Focus events are only observed and continue to the field.
                return true;
            }
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            sync();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SiteSearchBar::changeEvent(QEvent *event)
{
    // The colours set on the widgets are fixed values taken from the old palette, so they must be
    // set again. applyColours() changes the palettes of child widgets only and so doesn't trigger
    // this event for the bar again.
    if (event->type() == QEvent::PaletteChange && m_glass)
        applyColours();
    QWidget::changeEvent(event);
}

void SiteSearchBar::applyColours()
{
    m_glass->setColor(StudioStyle::secondary(this));
    // Starts from the field's current palette, so only two roles change. The transparent base lets
    // the row's rounded backing show through the field.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    // On the field's tint the palette's placeholder grey falls short of 4.5:1.
    palette.setColor(QPalette::PlaceholderText, StudioStyle::secondary(this));
    m_field->setPalette(palette);
}

void SiteSearchBar::sync()
{
    // While the user types, both texts are already equal and the field is left alone; setText()
    // would move the cursor to the end and clear the undo history.
    if (m_field->text() != m_model.query()) {
        const QSignalBlocker blocker(m_field);
        m_field->setText(m_model.query());
    }
    m_clear->setVisible(!m_model.query().isEmpty());
    m_chips->setVisible(expanded());
    for (SiteSearchChip *chip : std::as_const(m_chipButtons)) {
        // Both states are needed: setSelected() drives the painting and returns early if nothing
        // changed, while the checked state may have been flipped by a click and has to be put
        // back. setChecked() doesn't emit clicked, so the model isn't called again.
        chip->setSelected(chip->category() == m_model.category());
        chip->setChecked(chip->selected());
    }
}

} // namespace lumetra
