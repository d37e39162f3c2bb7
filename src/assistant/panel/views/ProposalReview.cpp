/*
 * Builds a dialog that sets the open scenario beside a proposed one, with the list of changes
 * above and the decision buttons below. The constructor lays everything out once from the diff; a
 * diff without lines leaves out the list and the checkbox and disables the apply button. After
 * that, the checkbox drives the filter of both summaries together, and the apply button hands
 * control to the callback.
 */
#include "assistant/panel/views/ProposalReview.h"

#include "assistant/panel/views/ScenarioSummary.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/SplitPair.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

ProposalReview::ProposalReview(const Scenario &current, const Scenario &proposed, bool stale,
                               const ProposalDiff &diff, std::function<void()> apply,
                               QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(L10n::tr(u"Aperçu de la proposition"_s));
    setMinimumSize(860, 650);
    resize(1000, 720);
    const Appearance appearance = StudioStyle::appearanceOf(palette());
    const bool changes = !diff.lines.isEmpty();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    auto *title = new QLabel(L10n::tr(u"Aperçu de la proposition"_s));
    title->setFont(StudioStyle::font(22, QFont::Bold));
    heading->addWidget(title);
    m_subtitle = new QLabel(
        changes ? L10n::tr(u"La proposition remplacera le scénario ouvert. Cette opération pourra "
                           u"être annulée."_s)
                : L10n::tr(u"La proposition est identique au scénario ouvert : il n’y a rien à "
                           u"appliquer."_s));
    m_subtitle->setWordWrap(true);
    QPalette secondary = m_subtitle->palette();
    secondary.setColor(QPalette::WindowText, StudioStyle::secondary(appearance));
    m_subtitle->setPalette(secondary);
    heading->addWidget(m_subtitle);
    layout->addLayout(heading);

    if (changes) {
        m_changeList = new ProposalChangeList(diff.lines);
        layout->addWidget(m_changeList);
        m_onlyChanges = new QCheckBox(L10n::tr(u"Afficher seulement les modifications"_s));
        // Set before the signal is connected, so the summaries are not told of it. They start
        // filtered because the constructor calls below pass `changes`, which is true here; the two
        // starting values must agree.
        m_onlyChanges->setChecked(true);
        layout->addWidget(m_onlyChanges);
    }

    // `changes` also sets the initial filter. With nothing changed both sides show the whole
    // scenario, since there would be no checkbox to lift a filter.
    m_current =
        new ScenarioSummary(L10n::tr(u"Version actuelle"_s), current, diff.current, changes);
    m_proposed = new ScenarioSummary(L10n::tr(u"Proposition"_s), proposed, diff.proposed, changes);
    m_current->setContentsMargins(0, 0, 8, 0);
    m_proposed->setContentsMargins(8, 0, 0, 0);
    auto *split = new SplitPair(m_current, m_proposed);
    // The stretch gives the summaries the spare height when the dialog grows.
    layout->addWidget(split, 1);
    if (m_onlyChanges) {
        connect(m_onlyChanges, &QCheckBox::toggled, this, [this](bool on) {
            m_current->setOnlyChanges(on);
            m_proposed->setOnlyChanges(on);
        });
    }

    // Being stale only adds this note. The merge takes place outside the dialog, and whether apply
    // is enabled depends on the diff alone.
    if (stale) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        const QColor orange(0xff, 0x95, 0x00);
        auto *icon = new FA(u"arrow.triangle.merge"_s, 13);
        icon->setColor(orange);
        row->addWidget(icon, 0, Qt::AlignTop);
        // The merge lets the proposal win where both sides changed the same value; say so.
        m_stale = new QLabel(L10n::tr(
            u"Le scénario a été modifié depuis la demande. Vos changements faits entre-temps "
            u"seront "
            u"fusionnés avec la proposition\u00a0; là où les deux diffèrent, la proposition "
            u"l’emporte."_s));
        m_stale->setWordWrap(true);
        QPalette p = m_stale->palette();
        p.setColor(QPalette::WindowText, orange);
        m_stale->setPalette(p);
        row->addWidget(m_stale, 1);
        layout->addLayout(row);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = new QPushButton(L10n::tr(u"Fermer"_s));
    // Push buttons in a dialog are auto-default, so with the focus here Return would close the
    // sheet. With this off, Return goes to the default button, which is apply.
    m_close->setAutoDefault(false);
    studioButtons(m_close, false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_close);
    m_apply = new QPushButton(L10n::tr(u"Appliquer"_s));
    m_apply->setDefault(true);
    m_apply->setEnabled(changes);
    studioButtons(m_apply, true);
    // The callback moves into the closure and lives as long as the connection. Closing the dialog
    // after an apply is left to the callback; an empty one makes the click do nothing.
    connect(m_apply, &QPushButton::clicked, this, [apply = std::move(apply)] {
        if (apply)
            apply();
    });
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);
}

} // namespace lumetra
