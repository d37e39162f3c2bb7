/*
 * Shows the scenario's title, its three figures and a strip of activity types, all read from the
 * ScenarioBinding. Typing in the title field goes to the binding as an edit, and the binding's
 * signals bring the result back through refreshTitle() and refreshFigures(). The title and the
 * figures refresh separately, so a title edit need not recompute the sums. The binding is held by
 * reference and must outlive the header.
 */
#include "shell/BoardHeader.h"

#include "editor/BoardFigures.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/TypeStrip.h"
#include "style/WindowAppearance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <tuple>

using namespace Qt::StringLiterals;

namespace lumetra {

BoardHeader::BoardHeader(ScenarioBinding &binding, QWidget *parent)
    : QWidget(parent)
    , m_binding(binding)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 0, 28, 0);
    layout->setSpacing(10);

    // One font serves both the field and the label, so the title keeps its look when the window
    // switches between editable and read-only.
    QFont titleFont = font();
    titleFont.setPointSize(30);
    titleFont.setBold(true);
    m_titleField = new QLineEdit(this);
    m_titleField->setObjectName(u"scenarioTitle"_s);
    m_titleField->setFrame(false);
    m_titleField->setFont(titleFont);
    m_titleField->setPlaceholderText(L10n::tr(u"Nouveau scénario"_s));
    m_titleField->setAccessibleName(L10n::tr(u"Titre du scénario"_s));
    m_titleField->setStyleSheet(u"background: transparent;"_s);
    m_titleLabel = new QLabel(this);
    // Plain text keeps a title such as "<b>A</b>" from being rendered as markup.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_titleField);
    layout->addWidget(m_titleLabel);

    auto *figures = new QHBoxLayout();
    figures->setSpacing(18);
    m_minutes = new QLabel(this);
    m_moments = new QLabel(this);
    m_activities = new QLabel(this);
    // Pairs each value label with its icon and the accessible name given to that icon, so that the
    // loop below can build the three figures alike.
    const std::tuple<QLabel *, const char16_t *, QString> labels[] = {
        {m_minutes, u"clock", L10n::tr(u"Durée"_s)},
        {m_moments, u"moment", L10n::tr(u"Moments"_s)},
        {m_activities, u"list", L10n::tr(u"Activités"_s)}};
    for (const auto &[label, icon, name] : labels) {
        auto *pair = new QHBoxLayout();
        pair->setSpacing(5);
        auto *symbol = new FA(QString::fromUtf16(icon), 13, this);
        symbol->setObjectName(u"figureIcon"_s);
        symbol->setAccessibleName(name);
        // The icon is coloured by hand, so its colour is set again through this callback, whereas
        // the label beside it gets its tint through a palette role.
        WindowAppearance::follow(
            symbol, [symbol = symbol] { symbol->setColor(StudioStyle::secondary(symbol)); });
        label->setFont(StudioStyle::font(TextStyle::Callout));
        WindowAppearance::tint(label, QPalette::WindowText, &StudioStyle::secondary);
        pair->addWidget(symbol);
        pair->addWidget(label);
        figures->addLayout(pair);
    }
    figures->addStretch(1);
    layout->addLayout(figures);
    // Starts without segments; refreshFigures() supplies them at the end of the constructor.
    m_strip = new TypeStrip({}, stripHeight, this);
    m_strip->setMaximumWidth(stripMaximumWidth);
    layout->addWidget(m_strip);

    // textChanged, not textEdited: text set through the accessibility interface is typed text
    // too. The field's echo of the scenario's own name changes nothing.
    connect(m_titleField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The edit is computed from the scenario the binding hands in, not from a copy kept here,
        // so it applies to the current state.
        m_binding.applyTyping(u"title"_s, [&text](const Scenario &current) {
            return ScenarioEdits::setName(current, text);
        });
    });
    // Return or loss of focus closes the run of typing, so that later typing counts as a new one.
    connect(m_titleField, &QLineEdit::editingFinished, &m_binding,
            &ScenarioBinding::endTypingBurst);
    connect(&m_binding, &ScenarioBinding::metaChanged, this, &BoardHeader::refreshTitle);
    connect(&m_binding, &ScenarioBinding::readOnlyChanged, this, &BoardHeader::refreshTitle);
    // The figures sum every activity; a moment's own fields, view state and an activity's text
    // never move them.
    connect(&m_binding, &ScenarioBinding::changed, this, [this](const ScenarioChanges &changes) {
        // Figures are recomputed only when the change could move them. Otherwise the reference
        // scenario still advances, so that the next comparison starts from the latest state and
        // not from an older one.
        if (BoardFigures::mayDiffer(m_figuresOf, m_binding.scenario(), changes))
            refreshFigures();
        else
            m_figuresOf = m_binding.scenario();
    });
    // The signals report later changes only, so the first values are filled in here.
    refreshTitle();
    refreshFigures();
}

void BoardHeader::refreshTitle()
{
    const QString name = m_binding.scenario().name();
    const bool readOnly = m_binding.readOnly();
    // Both widgets exist all the time and exactly one is meant to show: the field when editable,
    // the label when read-only.
    m_titleField->setVisible(!readOnly);
    m_titleLabel->setVisible(readOnly);
    // setText() moves the cursor to the end and clears the undo history. Skipping it when the text
    // already matches lets the user type in the middle of the title while each edit comes back
    // from the binding.
    if (m_titleField->text() != name) {
        m_titleField->setText(name);
        // A title too long for the field reads from its start unless the teacher is typing.
        if (!m_titleField->hasFocus())
            m_titleField->setCursorPosition(0);
    }
    m_titleLabel->setText(name.isEmpty() ? L10n::tr(u"Sans titre"_s) : name);
}

void BoardHeader::refreshFigures()
{
    const Scenario scenario = m_binding.scenario();
    // Recorded together with the refresh, because mayDiffer() compares the next change against the
    // scenario these figures came from.
    m_figuresOf = scenario;
    const BoardFigures figures = BoardFigures::from(scenario);
    m_strip->setSegments(TypeSegment::from(scenario.fields));
    // A scenario that yields no segments hides the strip instead of leaving an empty bar.
    m_strip->setVisible(!figures.segments.isEmpty());
    m_minutes->setText(L10n::fmt(u"%@ min"_s, formatMinutes(figures.totalMinutes)));
    // The plural form is picked first and the count filled in afterwards: a count of 3 picks "%lld
    // moments" and gives "3 moments" before any translation.
    m_moments->setText(
        L10n::fmt(L10n::plural(figures.momentCount, u"%lld moment"_s, u"%lld moments"_s),
                  figures.momentCount));
    m_activities->setText(
        L10n::fmt(L10n::plural(figures.activityCount, u"%lld activité"_s, u"%lld activités"_s),
                  figures.activityCount));
}

} // namespace lumetra
