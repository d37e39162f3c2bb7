/*
 * Builds the scrolling form of a scenario's parameters and keeps it in step with the scenario
 * behind the binding. The builder methods create each field, connect its edits and record it with
 * its key in a list; refresh() later walks those lists to load the stored values. Edits travel the
 * other way, as functions from one scenario to the next that are handed to the binding. Two
 * members keep the directions apart: m_refreshing stops loaded text from being written back, and
 * m_typing shields the number field in use from being reloaded. Resizing chooses between one and
 * two columns.
 */
#include "panels/views/ParametersView.h"

#include "catalogues/SchoolCatalog.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "panels/MetaFields.h"
#include "panels/PanelFigures.h"
#include "panels/views/BloomOutcomes.h"
#include "panels/views/PanelWidgets.h"
#include "richtext/views/ExpandableText.h"
#include "style/GrowingTextEdit.h"
#include "style/RefreshWhenShown.h"
#include "style/StudioAccessibility.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"
#include "style/WindowAppearance.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

constexpr int outerMargin = 28;

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QLabel *fieldLabel(const QString &title, QWidget *parent)
{
    QLabel *label = styledLabel(title, int(TextStyle::Subheadline), parent, true);
    label->setFont(StudioStyle::font(TextStyle::Subheadline, QFont::Medium));
    return label;
}

QList<Choice> withUndecided(const QList<SchoolCatalog::Option> &options)
{
    // The empty id lets the user undo a choice. It also matches an empty stored value, so
    // refresh() finds it in the list and adds no extra entry.
    QList<Choice> choices{{QString(), L10n::tr(u"À définir"_s)}};
    for (const SchoolCatalog::Option &option : options)
        choices.append(option.choice());
    return choices;
}

} // namespace

ParametersView::ParametersView(ScenarioBinding &binding, QWidget *parent)
    : QScrollArea(parent)
    , m_binding(binding)
{
    setObjectName(u"parameters"_s);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // layOut() derives the columns from the viewport width. With the bar permanently there, that
    // width does not shift when a field grows and the content becomes taller than the view.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *frame = new QWidget();
    auto *centre = new QHBoxLayout(frame);
    centre->setContentsMargins(0, outerMargin, 0, outerMargin);
    m_content = new QWidget(frame);
    // Equal stretches on both sides centre m_content, whose width is fixed by layOut().
    centre->addStretch(1);
    centre->addWidget(m_content, 0, Qt::AlignTop);
    centre->addStretch(1);
    setWidget(frame);

    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(28);
    auto *header = new QVBoxLayout();
    header->setSpacing(10);
    header->addWidget(styledLabel(L10n::tr(u"Paramètres du scénario"_s),
                                  int(TextStyle::Subheadline), m_content, true));
    m_title = new GrowingTextEdit(1, 4, m_content);
    m_title->setObjectName(u"scenarioTitle"_s);
    m_title->setAcceptRichText(false);
    m_title->setFrameShape(QFrame::NoFrame);
    m_title->setFont(StudioStyle::font(30, QFont::Bold));
    m_title->setPlaceholderText(L10n::tr(u"Titre du scénario"_s));
    m_title->setAccessibleName(L10n::tr(u"Titre du scénario"_s));
    // textChanged also fires when refresh() loads the title, which is why writeText() checks
    // m_refreshing.
    connect(m_title, &QTextEdit::textChanged, this,
            [this] { writeText(u"name"_s, m_title->toPlainText()); });
    header->addWidget(m_title);
    stack->addLayout(header);

    m_columns = new QBoxLayout(QBoxLayout::LeftToRight);
    m_columns->setSpacing(24);
    auto *main = new QWidget(m_content);
    auto *mainStack = new QVBoxLayout(main);
    mainStack->setContentsMargins(0, 0, 0, 0);
    mainStack->setSpacing(24);
    mainStack->addWidget(
        card({}, expandable(L10n::tr(u"Description"_s), u"description"_s, QVariant())));
    mainStack->addWidget(
        card({}, expandable(L10n::tr(u"Commande institutionnelle"_s), u"command"_s, QVariant())));
    mainStack->addWidget(card(
        {}, expandable(L10n::tr(u"Objectifs de la formation"_s), u"personas"_s, u"objectives"_s)));
    // Works on the binding directly and is not in the lists refresh() walks, so refresh() leaves
    // it alone.
    m_outcomes = new BloomOutcomes(binding);
    mainStack->addWidget(card(L10n::tr(u"Acquis d’apprentissage"_s), m_outcomes));
    mainStack->addStretch(1);

    m_details = new QWidget(m_content);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(24);

    auto *duration = new QWidget();
    auto *durationStack = new QVBoxLayout(duration);
    durationStack->setContentsMargins(0, 0, 0, 0);
    durationStack->setSpacing(8);
    durationStack->addWidget(fieldLabel(L10n::tr(u"Durée prévue"_s), duration));
    auto *planned = new QHBoxLayout();
    planned->setSpacing(12);
    planned->addWidget(
        timeInput(L10n::tr(u"Jours prévus"_s), u"learningDays"_s, 0, 0, L10n::tr(u"j"_s)));
    planned->addWidget(timeInput(L10n::tr(u"Heures prévues"_s), u"learningHours"_s, 0, 0, u"h"_s));
    planned->addWidget(
        timeInput(L10n::tr(u"Minutes prévues"_s), u"learningMinutes"_s, 0, 0, u"min"_s));
    planned->addStretch(1);
    durationStack->addLayout(planned);
    durationStack->addWidget(divider(duration));
    auto *designedRow = new QHBoxLayout();
    designedRow->addWidget(
        styledLabel(L10n::tr(u"Durée conçue"_s), int(TextStyle::Body), duration));
    designedRow->addStretch(1);
    // Stays empty until the first refresh(), which fills it with the time computed from the
    // scenario.
    m_designed = styledLabel({}, int(TextStyle::Body), duration, true);
    m_designed->setObjectName(u"designedTime"_s);
    designedRow->addWidget(m_designed);
    durationStack->addLayout(designedRow);
    auto *dayRow = new QHBoxLayout();
    dayRow->addWidget(styledLabel(L10n::tr(u"1 jour ="_s), int(TextStyle::Body), duration));
    dayRow->addStretch(1);
    // An unset day length shows as 7 through the fallback, which is for display and is not written
    // to the scenario. The 1 is the lower bound passed along with typed values, where the planned
    // durations above use 0.
    dayRow->addWidget(
        timeInput(L10n::tr(u"Heures par jour"_s), u"dayHours"_s, 7, 1, L10n::tr(u"heures"_s)));
    durationStack->addLayout(dayRow);
    details->addWidget(card(L10n::tr(u"Durée"_s), duration));

    auto *context = new QWidget();
    auto *contextStack = new QVBoxLayout(context);
    contextStack->setContentsMargins(0, 0, 0, 0);
    contextStack->setSpacing(16);
    contextStack->addWidget(select(
        L10n::tr(u"Mode"_s), u"modeDelivery"_s,
        [] {
            // The ids are what gets stored and only the labels are translated, so the stored mode
            // does not depend on the interface language.
            return QList<Choice>{{QString(), L10n::tr(u"À définir"_s)},
                                 {u"onsite"_s, L10n::tr(u"Présentiel"_s)},
                                 {u"online"_s, L10n::tr(u"Distanciel"_s)},
                                 {u"hybrid"_s, L10n::tr(u"Hybride"_s)}};
        },
        [this](const QString &value) { writeText(u"modeDelivery"_s, value); }));
    // Without a catalogue neither school field is created, and select() returns null for their
    // keys. The lambdas keep the raw pointer and run at later refreshes, so the catalogue has to
    // outlive this view.
    if (const SchoolCatalog *schools = SchoolCatalog::shared().value()) {
        contextStack->addWidget(select(
            L10n::tr(u"Système / classification"_s), u"schoolSystem"_s,
            [schools] { return withUndecided(schools->systems); },
            [this](const QString &value) {
                // Goes through its own MetaFields function and apply(), not through writeText().
                // The next refresh() then rebuilds the level list, which depends on this value.
                m_binding.apply(
                    [&](const Scenario &s) { return MetaFields::setSchoolSystem(s, value); });
            }));
        contextStack->addWidget(select(
            L10n::tr(u"Niveau"_s), u"schoolLevel"_s,
            [this, schools] {
                // Read at each refresh, so the list follows the system stored at that moment and
                // not the one present at construction.
                return withUndecided(
                    schools->levelsOf(MetaFields::text(m_binding.scenario(), u"schoolSystem"_s)));
            },
            [this](const QString &value) { writeText(u"schoolLevel"_s, value); }));
    }
    contextStack->addWidget(divider(context));
    contextStack->addWidget(contextField(L10n::tr(u"Taille du groupe"_s), u"sizeClass"_s,
                                         L10n::tr(u"Ex. 24 élèves"_s)));
    contextStack->addWidget(
        contextField(L10n::tr(u"Concepteur(s)"_s), u"designers"_s, L10n::tr(u"Facultatif"_s)));
    contextStack->addWidget(
        contextField(L10n::tr(u"Enseignant(s)"_s), u"trainers"_s, L10n::tr(u"Facultatif"_s)));
    details->addWidget(card(L10n::tr(u"Contexte"_s), context));
    details->addWidget(card(
        {}, expandable(L10n::tr(u"Matériel enseignant"_s), u"teacherMaterials"_s, QVariant())));
    details->addStretch(1);

    // The main column takes the width that is left, while the details column keeps the width
    // layOut() gives it.
    m_columns->addWidget(main, 1);
    m_columns->addWidget(m_details, 0);
    stack->addLayout(m_columns);

    // This has to come after the fields are built, because refresh() uses m_title and m_designed
    // without a null check. Binding changes also go through request() and do not call refresh()
    // directly.
    m_shown = new RefreshWhenShown(this, [this] { refresh(); });
    m_shown->request();
    connect(&binding, &ScenarioBinding::changed, m_shown, &RefreshWhenShown::request);
    // Only the content is disabled, not the scroll area, so a read-only scenario can still be
    // scrolled.
    m_content->setEnabled(!binding.readOnly());
    connect(&binding, &ScenarioBinding::readOnlyChanged, this,
            [this](bool readOnly) { m_content->setEnabled(!readOnly); });
}

QWidget *ParametersView::card(const QString &title, QWidget *content)
{
    auto *box = new PanelCard(16, false, m_content);
    // Overrides the 16-pixel margins PanelCard sets for itself.
    box->stack()->setContentsMargins(20, 20, 20, 20);
    if (!title.isEmpty()) {
        QLabel *heading = styledLabel(title, int(TextStyle::Headline), box);
        heading->setAccessibleDescription(u"heading"_s);
        box->stack()->addWidget(heading);
    }
    // The builders return widgets without a parent; from here the card owns the content and
    // deletes it.
    content->setParent(box);
    box->stack()->addWidget(content);
    return box;
}

QWidget *ParametersView::timeInput(const QString &title, const QString &key, double fallback,
                                   double minimum, const QString &unit)
{
    auto *row = new QWidget();
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto *field = new QLineEdit(row);
    field->setObjectName(key);
    // Wide enough for the largest number the field takes, digit groups included, plus the
    // frame and the text margins.
    const QString widest = MetaFields::numberText(MetaFields::maximumNumber);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(widest) + 16);
    field->setAlignment(Qt::AlignRight);
    // Its own outline: the platform's frame all but vanishes on a dark card.
    WindowAppearance::follow(field, [field] {
        // The colours are written into the style sheet as fixed text, so the sheet has to be
        // rebuilt when the appearance changes. HexArgb keeps their alpha.
        field->setStyleSheet(
            u"QLineEdit { background: %1; border: 1px solid %2; border-radius: 5px; "
            u"padding: 1px 3px; }"_s.arg(StudioStyle::field(field).name(QColor::HexArgb),
                                         StudioStyle::tertiary(field).name(QColor::HexArgb)));
    });
    field->setAccessibleName(title);
    line->addWidget(field);
    line->addWidget(styledLabel(unit, int(TextStyle::Body), row, true));
    m_times.append({key, fallback, minimum, field});
    // textEdited reports user input only, not setText(), so this handler needs no m_refreshing
    // check.
    connect(field, &QLineEdit::textEdited, this, [this, field, key, minimum](const QString &typed) {
        const std::optional<double> value = MetaFields::parseNumber(typed);
        // Text that does not parse leaves the last accepted number in the scenario, and leaving
        // the field brings that number back.
        if (!value)
            return;
        // Set before the write, because the change can lead to a refresh that would replace the
        // text under the cursor. With a minimum of 1, for example, a typed 0 would turn into the
        // bounded number in mid-entry.
        m_typing = field;
        m_binding.applyTyping(
            key, [&](const Scenario &s) { return MetaFields::setNumber(s, key, *value, minimum); });
    });
    // The field shows the stored (bounded) number once the user leaves it.
    connect(field, &QLineEdit::editingFinished, this, [this] {
        // Cleared first, or the refresh below would skip this very field. That refresh is called
        // directly because rejected text changes nothing in the scenario, so no change signal
        // would follow to reset the field.
        m_typing = nullptr;
        m_binding.endTypingBurst();
        refresh();
    });
    return row;
}

QWidget *ParametersView::select(const QString &title, const QString &key,
                                std::function<QList<Choice>()> choices,
                                std::function<void(const QString &)> write)
{
    auto *box = new QWidget();
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(fieldLabel(title, box));
    auto *combo = new QComboBox(box);
    combo->setObjectName(key);
    combo->setAccessibleName(title);
    StudioAccessibility::nameByLabel(combo);
    stack->addWidget(combo);
    // The function is stored, not its result, so refresh() can ask for a new list each time.
    m_selects.append({key, std::move(choices), combo});
    // activated fires when the user picks an entry, even the current one, and not when refresh()
    // refills the box or sets its index. The stored value is the entry's id, taken from the item
    // data, not its label.
    connect(combo, &QComboBox::activated, this, [this, combo, write = std::move(write)](int index) {
        if (!m_refreshing)
            write(combo->itemData(index).toString());
    });
    return box;
}

QWidget *ParametersView::contextField(const QString &title, const QString &key,
                                      const QString &prompt)
{
    auto *box = new QWidget();
    auto *stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(fieldLabel(title, box));
    auto *field = new GrowingTextEdit(1, 6, box);
    field->setObjectName(key);
    field->setAcceptRichText(false);
    field->setPlaceholderText(prompt);
    field->setAccessibleName(title);
    field->setFrameShape(QFrame::NoFrame);
    WindowAppearance::follow(field, [field] {
        field->setStyleSheet(
            u"QTextEdit { background: %1; border-radius: 9px; padding-left: 4px; "
            u"padding-right: 4px; }"_s.arg(StudioStyle::field(field).name(QColor::HexArgb)));
    });
    stack->addWidget(field);
    m_contextFields.append({key, field});
    // Fires for loaded text as well as typed text; writeText() drops the loaded kind.
    connect(field, &QTextEdit::textChanged, this,
            [this, key, field] { writeText(key, field->toPlainText()); });
    return box;
}

ExpandableText *ParametersView::expandable(const QString &label, const QString &key,
                                           const QVariant &purpose)
{
    // The third argument prefixes the key, for example "scenario::description". The field has no
    // parent until card() adopts it.
    auto *field = new ExpandableText(label, purpose, u"scenario::"_s + key);
    field->setObjectName(key);
    m_expandables.append({key, field});
    connect(field, &ExpandableText::textEdited, this,
            [this, key](const QString &text) { writeText(key, text); });
    return field;
}

void ParametersView::writeText(const QString &key, const QString &text)
{
    // Loading a field fires its change signal. Without this check, refresh() would send the values
    // it has just read back to the binding as if they had been typed.
    if (m_refreshing)
        return;
    m_binding.applyTyping(key,
                          [&](const Scenario &s) { return MetaFields::setText(s, key, text); });
}

void ParametersView::refresh()
{
    // A copy, so the fields loaded from it in this pass show the same state.
    const Scenario scenario = m_binding.scenario();
    // Has to be set before the first setPlainText() and cleared at the end. An early return in
    // between would leave it set, and later text edits would be silently ignored.
    m_refreshing = true;
    const QString name = MetaFields::text(scenario, u"name"_s);
    // setPlainText() resets the cursor and the undo history, so it is called only on a real
    // difference. While the user types, the text normally equals what was just stored and the
    // cursor stays put. The loops below compare for the same reason.
    if (m_title->toPlainText() != name)
        m_title->setPlainText(name);
    for (const auto &[key, field] : m_contextFields) {
        const QString text = MetaFields::text(scenario, key);
        if (field->toPlainText() != text)
            field->setPlainText(text);
    }
    for (const auto &[key, field] : m_expandables) {
        const QString text = MetaFields::text(scenario, key);
        if (field->text() != text)
            field->setText(text);
    }
    for (const TimeInput &input : m_times) {
        // This field may hold half-typed text that differs from the stored number; editingFinished
        // reloads it.
        if (input.field == m_typing)
            continue;
        input.field->setText(
            MetaFields::numberText(MetaFields::number(scenario, input.key, input.fallback)));
    }
    for (const Select &select : m_selects) {
        const QString current = MetaFields::text(scenario, select.key);
        const QList<Choice> choices = select.choices();
        select.box->clear();
        // A stored id missing from the list is added as an entry labelled with the id itself, so
        // the box does not show a wrong choice. A mode of "remote", for instance, would appear
        // above the four known ones.
        const bool listed = std::any_of(choices.begin(), choices.end(),
                                        [&](const Choice &c) { return c.id == current; });
        if (!listed)
            select.box->addItem(current, current);
        for (const Choice &choice : choices)
            select.box->addItem(choice.label, choice.id);
        // The lookup succeeds for listed and unlisted ids alike, since a missing one was added
        // above.
        select.box->setCurrentIndex(select.box->findData(current));
        // Levels belong to a school system, so the box is locked until one is chosen.
        if (select.key == u"schoolLevel"_s)
            select.box->setEnabled(!MetaFields::text(scenario, u"schoolSystem"_s).isEmpty());
    }
    m_designed->setText(DesignedTime::of(scenario).text());
    m_refreshing = false;
}

// Finds a field by the key its builder recorded, and returns null for a key that was not
// registered. The three lookups below work the same way.
QLineEdit *ParametersView::timeInput(const QString &key) const
{
    for (const TimeInput &input : m_times) {
        if (input.key == key)
            return input.field;
    }
    return nullptr;
}

// Null for the two school keys when no catalogue was loaded, so callers have to check.
QComboBox *ParametersView::select(const QString &key) const
{
    for (const Select &select : m_selects) {
        if (select.key == key)
            return select.box;
    }
    return nullptr;
}

GrowingTextEdit *ParametersView::contextField(const QString &key) const
{
    for (const auto &[name, field] : m_contextFields) {
        if (name == key)
            return field;
    }
    return nullptr;
}

ExpandableText *ParametersView::expandable(const QString &key) const
{
    for (const auto &[name, field] : m_expandables) {
        if (name == key)
            return field;
    }
    return nullptr;
}

QString ParametersView::designedTimeText() const { return m_designed->text(); }

void ParametersView::resizeEvent(QResizeEvent *event)
{
    // The base class handles the resize first, then layOut() works from the viewport. The
    // constructor does not call layOut(), so the first resize event sets the initial columns.
    QScrollArea::resizeEvent(event);
    layOut();
}

void ParametersView::layOut()
{
    // The viewport's width leaves out the scroll bar, which the view's own width would include.
    const ParametersLayout layout = ParametersLayout::forWidth(viewport()->width());
    m_wide = layout.wide;
    m_content->setFixedWidth(int(layout.contentWidth));
    if (layout.wide) {
        m_columns->setDirection(QBoxLayout::LeftToRight);
        m_details->setFixedWidth(int(layout.detailsWidth));
    } else {
        m_columns->setDirection(QBoxLayout::TopToBottom);
        // setFixedWidth() sets both the minimum and the maximum, so both have to be released when
        // leaving the wide layout. Otherwise the details would keep their narrow width under the
        // main column instead of filling the row.
        m_details->setMinimumWidth(0);
        m_details->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

} // namespace lumetra
