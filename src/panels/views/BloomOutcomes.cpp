/*
 * Shows the learning outcomes as editable rows and opens a sheet to choose the category, verb and
 * sentence of one of them. BloomOutcomes fills its rows from the scenario in refresh() and sends
 * edits to the ScenarioBinding, whose metaChanged signal asks for the next refresh. BloomEditor
 * works on its own OutcomeDraft and touches the scenario only through the save callback, so
 * cancelling leaves nothing behind. Inside the sheet, a change to the category, verb or sentence
 * updates the draft first and then calls refreshState(), which brings the widgets in line with it.
 */
#include "panels/views/BloomOutcomes.h"

#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "panels/views/PanelWidgets.h"
#include "richtext/views/ExpandableText.h"
#include "style/ActionLabel.h"
#include "style/FlowLayout.h"
#include "style/GrowingTextEdit.h"
#include "style/IconButton.h"
#include "style/RefreshWhenShown.h"
#include "style/StudioField.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"
#include "style/WindowAppearance.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantMap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

constexpr int chipMinimumWidth = 124;

QString rgba(const QColor &color, double alpha)
{
    return u"rgba(%1,%2,%3,%4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

void styleBadge(QToolButton *badge)
{
    const QColor accent = StudioStyle::accent(badge);
    badge->setFont(StudioStyle::font(11, QFont::DemiBold));
    badge->setAutoRaise(true);
    badge->setCursor(Qt::PointingHandCursor);
    badge->setStyleSheet(u"QToolButton { padding: 4px 10px; border: none; border-radius: 10px;"
                         " background: %1; color: %2; }"_s.arg(rgba(accent, 0.14), accent.name()));
}

void styleChip(QAbstractButton *chip, bool selected)
{
    const QColor accent = StudioStyle::accent(chip);
    const QColor primary = StudioStyle::primary(chip);
    // The border keeps its 1.5px width in both states and only changes colour, so the text does
    // not move when a chip is selected.
    chip->setStyleSheet(
        WindowAppearance::withColours(
            u"QPushButton { text-align: left; padding: 7px 10px; border-radius: 8px;"
            " background: %1; border: 1.5px solid %2; color: palette(text); }"_s,
            StudioStyle::paletteOf(chip))
            .arg(selected ? rgba(accent, 0.18) : rgba(primary, 0.05),
                 selected ? accent.name() : u"transparent"_s));
}

// Accepts a null catalogue, and returns null for an unknown id as well. The result points into the
// list, so it lasts no longer than the catalogue does.
const BloomCategory *categoryById(const QList<BloomCategory> *categories, const QString &id)
{
    if (!categories)
        return nullptr;
    for (const BloomCategory &category : *categories) {
        if (category.id == id)
            return &category;
    }
    return nullptr;
}

} // namespace

// The catalogue is kept as a pointer and read again at each category change and on saving, so it
// must outlive the dialog. The original is copied, because finished() needs its keys when saving.
BloomEditor::BloomEditor(const std::optional<JSONObject> &original,
                         const QList<BloomCategory> *categories,
                         std::function<void(const JSONObject &)> save, QWidget *parent)
    : QDialog(parent)
    , m_original(original)
    , m_categories(categories)
    , m_saveAction(std::move(save))
    , m_draft(OutcomeDraft::from(original, categories))
{
    setObjectName(u"bloomEditor"_s);
    setWindowTitle(L10n::tr(u"Acquis d’apprentissage"_s));
    // rebuildChips() works out its columns from sheetWidth, which holds only while the dialog
    // cannot be resized.
    setFixedWidth(sheetWidth);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(26, 26, 26, 26);
    stack->setSpacing(18);
    auto *titleRow = new QHBoxLayout();
    QLabel *title =
        styledLabel(L10n::tr(u"Acquis d’apprentissage"_s), int(TextStyle::Title2), this);
    title->setFont(StudioStyle::font(TextStyle::Title2, QFont::Bold));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    stack->addLayout(titleRow);

    if (!categories) {
        QLabel *failure = styledLabel(L10n::tr(u"Impossible de charger la taxonomie de Bloom."_s),
                                      int(TextStyle::Body), this);
        failure->setStyleSheet(u"color: #d70015;"_s);
        stack->addWidget(failure);
        // Without the catalogue the sheet has no buttons; this is its way out besides Escape.
        m_close = new QPushButton(L10n::tr(u"Fermer"_s), this);
        m_close->setObjectName(u"closeBloomEditor"_s);
        studioButtons(m_close);
        connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
        auto *row = new QHBoxLayout();
        row->addStretch(1);
        row->addWidget(m_close);
        stack->addLayout(row);
        return;
    }

    auto *segments = new QHBoxLayout();
    segments->setSpacing(0);
    // A button group is exclusive by default: checking one segment unchecks the others, and
    // clicking the checked one leaves it checked.
    auto *group = new QButtonGroup(this);
    for (const BloomCategory &category : *categories) {
        auto *segment = new QPushButton(category.localizedLabel(), this);
        segment->setCheckable(true);
        // setCategory() compares this property to find the segment to check, so the translated
        // label never serves as a key.
        segment->setProperty("categoryId", category.id);
        segment->setAccessibleDescription(L10n::tr(u"Niveau de Bloom"_s));
        group->addButton(segment);
        segments->addWidget(segment);
        m_categoryButtons.append(segment);
        connect(segment, &QPushButton::clicked, this,
                [this, id = category.id] { setCategory(id); });
    }
    studioButtons(this);
    stack->addLayout(segments);
    stack->addWidget(styledLabel(L10n::tr(u"Choisir un verbe"_s), int(TextStyle::Headline), this));
    m_chipBox = new QWidget(this);
    // The grid is made once and belongs to m_chipBox. rebuildChips() casts the box's layout to
    // QGridLayout without checking, so the type must stay the same.
    new QGridLayout(m_chipBox);
    stack->addWidget(m_chipBox);
    m_verb = new StudioField(L10n::tr(u"Verbe"_s), false, this);
    m_verb->setText(m_draft.verb);
    // A typed verb need not be one of the chips. When it equals a chip's text, refreshState()
    // highlights that chip.
    connect(m_verb, &StudioField::textEdited, this, [this](const QString &verb) {
        m_draft.verb = verb;
        refreshState();
    });
    stack->addWidget(m_verb);
    // The slot stays empty here; placeSentence() puts the sentence field into it once the draft's
    // purpose is known.
    m_sentenceSlot = new QVBoxLayout();
    m_sentenceSlot->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_sentenceSlot);

    auto *buttons = new QHBoxLayout();
    auto *cancel = new QPushButton(L10n::tr(u"Annuler"_s), this);
    cancel->setObjectName(u"cancelBloomEditor"_s);
    // A push button in a dialog becomes the default one while it has focus. Turning that off keeps
    // Enter with the save button.
    cancel->setAutoDefault(false);
    studioButtons(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    m_save = new QPushButton(L10n::tr(u"Enregistrer"_s), this);
    m_save->setObjectName(u"saveBloomEditor"_s);
    m_save->setDefault(true);
    studioButtons(m_save, true);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (!m_draft.canSave())
            return;
        // The finished outcome is handed over before accept() closes the sheet. The catalogue can
        // be dereferenced here because the constructor returns before making this button when
        // there is none.
        m_saveAction(m_draft.finished(m_original, *m_categories));
        accept();
    });
    buttons->addWidget(m_save);
    stack->addLayout(buttons);
    // This comes last because it fills the chips, the save button's state and the sentence slot,
    // which must exist by then. It also gives the sheet its first consistent state.
    setCategory(m_draft.category);
}

void BloomEditor::setCategory(const QString &category)
{
    // The verb is left alone when the category changes. A verb from the previous category
    // therefore stays in the field, and no chip is highlighted unless the new list has it too.
    m_draft.category = category;
    for (QAbstractButton *segment : m_categoryButtons)
        segment->setChecked(segment->property("categoryId").toString() == category);
    rebuildChips();
    refreshState();
}

void BloomEditor::rebuildChips()
{
    auto *grid = static_cast<QGridLayout *>(m_chipBox->layout());
    // Deleting a widget also takes it out of its layout. A click on a chip leads to refreshState()
    // and not here, so a chip is not deleted while its own signal is being handled.
    qDeleteAll(m_chips);
    m_chips.clear();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const BloomCategory *category = categoryById(m_categories, m_draft.category);
    // An unknown category leaves the chip box empty; the verb can still be typed.
    if (!category)
        return;
    const int room = sheetWidth - 2 * 26;
    // The room is the sheet without its two side margins of 26. One spacing is added because n
    // columns have n − 1 gaps: a room of 388 would give (388 + 8) / 132 = 3 columns.
    const int columns = std::max(1, (room + 8) / (chipMinimumWidth + 8));
    const QStringList verbs = category->localizedVerbs();
    for (qsizetype i = 0; i < verbs.size(); ++i) {
        auto *chip = new QPushButton(verbs[i], m_chipBox);
        chip->setAutoDefault(false);
        chip->setFlat(true);
        chip->setCursor(Qt::PointingHandCursor);
        // Chips fill the grid row by row: with 3 columns, index 4 lands in row 1, column 1.
        grid->addWidget(chip, int(i) / columns, int(i) % columns);
        m_chips.append(chip);
        // The lambda compares with m_draft.verb when it runs, so restyling picks up the verb
        // chosen by then and not the one from when the chip was made.
        WindowAppearance::follow(chip,
                                 [this, chip] { styleChip(chip, chip->text() == m_draft.verb); });
        connect(chip, &QPushButton::clicked, this, [this, verb = verbs[i]] {
            m_draft.verb = verb;
            m_verb->setText(verb);
            refreshState();
        });
    }
}

QVariant BloomEditor::purpose() const
{
    // The label is preferred and the raw id stands in when the category is not in the catalogue.
    // The map is compared by value in placeSentence(), so equal contents count as the same
    // purpose.
    const BloomCategory *category = categoryById(m_categories, m_draft.category);
    return QVariantMap{{u"purpose"_s, u"outcome"_s},
                       {u"category"_s, category ? category->localizedLabel() : m_draft.category},
                       {u"verb"_s, m_draft.verb}};
}

void BloomEditor::placeSentence()
{
    // The assistant purpose is fixed when the field is made: a new category or verb makes the
    // field again, with the text as it stands.
    const QVariant wanted = purpose();
    // Typing in the sentence also ends up here through refreshState(). Without this return, each
    // keystroke would delete the field that is just reporting it, and its cursor with it.
    if (m_sentence && m_sentence->aiPurpose() == wanted)
        return;
    // The purpose changes through the segments, the chips or the verb field, so the sentence field
    // is not deleted from within its own signal. On the first call there is nothing to delete.
    delete m_sentence;
    m_sentence =
        new ExpandableText(L10n::tr(u"L’élève sera capable de…"_s), wanted, std::nullopt, this);
    // The text is set before the signal is connected, so filling the new field does not come back
    // as an edit.
    m_sentence->setText(m_draft.text);
    connect(m_sentence, &ExpandableText::textEdited, this, [this](const QString &text) {
        m_draft.text = text;
        refreshState();
    });
    m_sentenceSlot->addWidget(m_sentence);
}

void BloomEditor::refreshState()
{
    for (QAbstractButton *chip : m_chips)
        styleChip(chip, chip->text() == m_draft.verb);
    if (m_save)
        m_save->setEnabled(m_draft.canSave());
    if (m_sentenceSlot)
        placeSentence();
}

// The binding is held by reference and used in the row and editor callbacks, so it must outlive
// this widget.
BloomOutcomes::BloomOutcomes(ScenarioBinding &binding, QWidget *parent)
    : QWidget(parent)
    , m_binding(binding)
{
    setObjectName(u"bloomOutcomes"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    m_hint =
        styledLabel(L10n::tr(u"Formulez un acquis observable à partir de la taxonomie de Bloom."_s),
                    int(TextStyle::Callout), this, true);
    static_cast<QLabel *>(m_hint)->setWordWrap(true);
    stack->addWidget(m_hint);
    m_rows = new QVBoxLayout();
    m_rows->setSpacing(10);
    stack->addLayout(m_rows);
    auto *add = new QToolButton(this);
    add->setObjectName(u"addOutcome"_s);
    add->setAutoRaise(true);
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ActionLabel::apply(*add, L10n::tr(u"Ajouter un acquis"_s), u"plus"_s);
    // No position means a new outcome: openEditor() then has no original, and OutcomeList::save()
    // appends.
    connect(add, &QToolButton::clicked, this, [this] { openEditor(std::nullopt); });
    m_add = add;
    stack->addWidget(add, 0, Qt::AlignLeft);
    m_shown = new RefreshWhenShown(this, [this] { refresh(); });
    m_shown->request();
    connect(&binding, &ScenarioBinding::metaChanged, m_shown, &RefreshWhenShown::request);
}

void BloomOutcomes::refresh()
{
    const JSONArray outcomes = OutcomeList::outcomes(m_binding.scenario());
    m_hint->setVisible(outcomes.isEmpty());
    // Rows are kept while their count holds, so a sentence being typed keeps its cursor.
    while (m_rows->count() > outcomes.size()) {
        // takeAt() only removes the item from the layout. The item and the row widget both have to
        // be deleted by hand.
        QLayoutItem *item = m_rows->takeAt(m_rows->count() - 1);
        delete item->widget();
        delete item;
    }
    while (m_rows->count() < outcomes.size()) {
        // The row's callbacks keep this number for good. Rows are added and removed only at the
        // end, so it stays equal to the row's index; taking a row from the middle would make the
        // later ones edit the wrong outcome.
        const int position = m_rows->count();
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *badge = new QToolButton(row);
        badge->setObjectName(u"badge"_s);
        badge->setToolTip(L10n::tr(u"Modifier le niveau de Bloom et le verbe"_s).toHtmlEscaped());
        WindowAppearance::follow(badge, [badge] { styleBadge(badge); });
        connect(badge, &QToolButton::clicked, this, [this, position] { openEditor(position); });
        line->addWidget(badge, 0, Qt::AlignTop);
        auto *sentence = new GrowingTextEdit(1, 8, row);
        sentence->setObjectName(u"sentence"_s);
        sentence->setPlaceholderText(L10n::tr(u"L’élève sera capable de…"_s));
        sentence->setAcceptRichText(false);
        sentence->setFrameShape(QFrame::NoFrame);
        connect(sentence, &QTextEdit::textChanged, this, [this, sentence, position] {
            // setPlainText() in refresh() emits textChanged as well. Without the flag, loading a
            // text would be sent back to the scenario as typing.
            if (m_refreshing)
                return;
            const QString text = sentence->toPlainText();
            // The key carries the position, "outcome:2" for the third row, so typing in different
            // rows goes under different keys. The lambda refers to the local text, so it must run
            // before applyTyping() returns.
            m_binding.applyTyping(u"outcome:%1"_s.arg(position), [&](const Scenario &s) {
                return OutcomeList::setText(s, position, text);
            });
        });
        line->addWidget(sentence, 1);
        auto *remove = new IconButton(
            L10n::tr(u"Retirer l’acquis"_s), u"close"_s, 10,
            [this, position] {
                m_binding.apply(
                    [&](const Scenario &s) { return OutcomeList::remove(s, position); });
            },
            row);
        remove->setObjectName(u"remove"_s);
        line->addWidget(remove, 0, Qt::AlignTop);
        m_rows->addWidget(row);
    }
    m_refreshing = true;
    for (int i = 0; i < m_rows->count(); ++i) {
        badge(i)->setText(OutcomeList::badge(outcomes, i));
        GrowingTextEdit *edit = sentence(i);
        const QString text = OutcomeList::text(outcomes, i);
        // setPlainText() moves the cursor to the start and clears the undo history. Text that has
        // just been typed comes back unchanged and is skipped here.
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
    }
    m_refreshing = false;
}

BloomEditor *BloomOutcomes::openEditor(std::optional<qsizetype> position)
{
    // One sheet is open at a time, because the save callback reads the shared m_editing. The old
    // sheet is closed before that position is replaced.
    if (m_editor)
        m_editor->close();
    m_editing = position;
    std::optional<JSONObject> original;
    const JSONArray outcomes = OutcomeList::outcomes(m_binding.scenario());
    // A position outside the list leaves the original empty, so saving adds a new outcome instead
    // of failing.
    if (position && *position >= 0 && *position < outcomes.size())
        original = outcomes.at(*position).toObject();
    const auto &catalogue = BloomCategory::shared();
    m_editor = new BloomEditor(
        original, catalogue.value(),
        [this, original](const JSONObject &finished) {
            // The callback runs long after this method has returned, so it holds its own copy of
            // the original. OutcomeList::save() looks the outcome up in the scenario as it is at
            // that moment, not in the list read above.
            m_binding.apply([&](const Scenario &s) {
                return OutcomeList::save(s, m_editing, original, finished);
            });
        },
        this);
    m_editor->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the sheet as modal and returns at once, so the result arrives through the
    // callback and not through a return value.
    m_editor->open();
    return m_editor;
}

int BloomOutcomes::rowCount() const { return m_rows->count(); }

QAbstractButton *BloomOutcomes::badge(int row) const
{
    // Found by the object name given in refresh(), so the two must match. itemAt() returns null
    // outside the rows, so the row must be at least 0 and below rowCount(); the same holds for
    // sentence() and removeButton().
    return m_rows->itemAt(row)->widget()->findChild<QAbstractButton *>(u"badge"_s);
}

GrowingTextEdit *BloomOutcomes::sentence(int row) const
{
    return m_rows->itemAt(row)->widget()->findChild<GrowingTextEdit *>(u"sentence"_s);
}

QAbstractButton *BloomOutcomes::removeButton(int row) const
{
    return m_rows->itemAt(row)->widget()->findChild<QAbstractButton *>(u"remove"_s);
}

// isHidden() reports what refresh() set on the hint itself. isVisible() would also be false while
// the panel around it is not on screen.
bool BloomOutcomes::hintShown() const { return !m_hint->isHidden(); }

} // namespace lumetra
