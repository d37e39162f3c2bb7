/*
 * Lets the teacher filter the competency catalogue and tick entries for one activity. The scenario
 * is the one place the selection is kept: a tick is applied through the binding, the binding's
 * change signal calls refresh(), and refresh() rebuilds the rows from the scenario and the current
 * filters. Filling a widget from code emits the same signals as the teacher's own actions, so
 * `m_filling` is raised meanwhile to keep them from refreshing midway or writing edits. When the
 * catalogue fails to load, only the title, the error and the footer are built, and the filter and
 * list pointers stay null.
 */
#include "board/views/CompetencySheet.h"

#include "catalogues/CompetencyCatalog.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"
#include "style/WindowAppearance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Where a row keeps its competency's id; headings leave it unset.
constexpr int idRole = Qt::UserRole + 1;

QString picked(const QString &french, const std::optional<QString> &english)
{
    return L10n::pick(french, english.value_or(QString()));
}

} // namespace

CompetencySheet::CompetencySheet(ScenarioBinding &binding, const ActivityAddress &activity,
                                 QWidget *parent)
    : QDialog(parent)
    , m_binding(binding)
    , m_activity(activity)
{
    setObjectName(u"competencySheet"_s);
    setWindowTitle(L10n::tr(u"Choisir les compétences"_s));
    setMinimumSize(720, 580);
    resize(800, 680);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    auto *title = new QLabel(L10n::tr(u"Choisir les compétences"_s), this);
    title->setFont(StudioStyle::font(TextStyle::Title2, QFont::Bold));
    column->addWidget(title);

    const CatalogResult<CompetencyCatalog> &bundled = CompetencyCatalog::shared();
    if (!bundled.hasValue()) {
        auto *error = new QLabel(this);
        error->setObjectName(u"catalogError"_s);
        // Keeps any markup characters in the message from being interpreted.
        error->setTextFormat(Qt::PlainText);
        error->setText(bundled.errorMessage());
        error->setStyleSheet(u"color: #d70015;"_s);
        error->setWordWrap(true);
        column->addWidget(error);
        column->addStretch(1);
    } else {
        const CompetencyCatalog &catalog = *bundled.value();
        auto *filters = new QFormLayout();
        m_framework = new QComboBox(this);
        // The first entry carries an empty id, which refresh() and fillDomains() read as no
        // framework chosen. The domain box does the same.
        m_framework->addItem(L10n::tr(u"Tous les référentiels"_s), QString());
        for (const CompetencyCatalog::Framework &framework : catalog.frameworks)
            m_framework->addItem(picked(framework.labelFr, framework.labelEn), framework.id);
        m_domain = new QComboBox(this);
        filters->addRow(L10n::tr(u"Référentiel"_s), m_framework);
        filters->addRow(L10n::tr(u"Domaine"_s), m_domain);
        column->addLayout(filters);

        auto *searchBox = new QWidget(this);
        searchBox->setObjectName(u"competencySearch"_s);
        searchBox->setAttribute(Qt::WA_StyledBackground);
        auto *searchRow = new QHBoxLayout(searchBox);
        searchRow->setContentsMargins(10, 7, 10, 7);
        searchRow->setSpacing(6);
        auto *glass = new FA(u"investigate"_s, 13, searchBox);
        // The colours are looked up inside the callback, so each run takes the current ones.
        WindowAppearance::follow(searchBox, [searchBox, glass] {
            searchBox->setStyleSheet(
                u"#competencySearch { background: %1; border-radius: 9px; }"_s.arg(
                    StudioStyle::field(searchBox).name(QColor::HexArgb)));
            glass->setColor(StudioStyle::secondary(searchBox));
        });
        searchRow->addWidget(glass);
        m_search = new QLineEdit(searchBox);
        m_search->setFrame(false);
        m_search->setStyleSheet(u"QLineEdit { background: transparent; }"_s);
        m_search->setPlaceholderText(L10n::tr(u"Rechercher par mot-clé, domaine ou code"_s));
        m_search->setAccessibleName(
            L10n::tr(u"Rechercher une compétence par mot-clé, domaine ou code"_s));
        searchRow->addWidget(m_search, 1);
        m_clear = new QToolButton(searchBox);
        m_clear->setAutoRaise(true);
        m_clear->setIcon(FA::icon(u"close"_s));
        m_clear->setToolTip(L10n::tr(u"Effacer la recherche"_s));
        m_clear->setAccessibleName(L10n::tr(u"Effacer la recherche"_s));
        searchRow->addWidget(m_clear);
        column->addWidget(searchBox);

        auto *header = new QHBoxLayout();
        m_count = new QLabel(this);
        m_count->setFont(StudioStyle::font(TextStyle::Callout));
        header->addWidget(m_count);
        header->addStretch(1);
        m_selectionOnly = new QCheckBox(L10n::tr(u"Afficher la sélection"_s), this);
        header->addWidget(m_selectionOnly);
        m_reset = new QPushButton(L10n::tr(u"Réinitialiser"_s), this);
        // A push button in a dialog is auto-default, and with the focus it would take over Return
        // from the default button in the footer.
        m_reset->setAutoDefault(false);
        header->addWidget(m_reset);
        column->addLayout(header);

        m_list = new QListWidget(this);
        m_list->setObjectName(u"competencyList"_s);
        m_list->setWordWrap(true);
        m_list->setAlternatingRowColors(false);
        m_list->setStyleSheet(u"QListWidget { border-radius: 12px; }"_s);
        column->addWidget(m_list, 1);
        // A child of the list outside any layout, so refresh() sets its geometry by hand.
        m_empty = new QLabel(m_list);
        m_empty->setObjectName(u"competencyEmpty"_s);
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setWordWrap(true);
        m_empty->setTextFormat(Qt::PlainText);

        // Connected after the framework entries were added, since adding the first one already
        // changes the current index. The domains are refilled before refresh(), which would
        // otherwise filter by a domain of the previous framework.
        connect(m_framework, &QComboBox::currentIndexChanged, this, [this] {
            fillDomains();
            refresh();
        });
        connect(m_domain, &QComboBox::currentIndexChanged, this, [this] {
            // Clearing and refilling the box changes its index several times; the framework's
            // handler refreshes once at the end instead.
            if (!m_filling)
                refresh();
        });
        connect(m_search, &QLineEdit::textChanged, this, &CompetencySheet::refresh);
        connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
        connect(m_selectionOnly, &QCheckBox::toggled, this, &CompetencySheet::refresh);
        // Each setter that changes something refreshes through its own signal, so there is no call
        // to refresh() here.
        connect(m_reset, &QPushButton::clicked, this, [this] {
            m_search->clear();
            m_selectionOnly->setChecked(false);
            m_framework->setCurrentIndex(0);
            m_domain->setCurrentIndex(0);
        });
        connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
            // itemChanged also fires while refresh() sets flags, data and check states on new
            // rows. Without this test, showing the list would write to the scenario.
            if (m_filling || !(item->flags() & Qt::ItemIsUserCheckable))
                return;
            // Copied out of the item before apply(): a change signal arriving during the call
            // makes refresh() clear the list, which deletes the item.
            const QString id = item->data(idRole).toString();
            const bool on = item->checkState() == Qt::Checked;
            const ActivityAddress at = m_activity;
            m_binding.apply(
                [&](const Scenario &s) { return ScenarioEdits::setCompetency(s, at, id, on); });
        });
        // Needed before the first refresh(), which reads the current domain.
        fillDomains();
    }

    auto *footer = new QHBoxLayout();
    m_footer = new QLabel(this);
    m_footer->setFont(StudioStyle::font(TextStyle::Callout));
    footer->addWidget(m_footer);
    footer->addStretch(1);
    auto *done = new QPushButton(L10n::tr(u"Terminé"_s), this);
    done->setObjectName(u"competencyDone"_s);
    // Return in the search field ends up here too and closes the sheet; the ticks are already
    // written by then.
    done->setDefault(true);
    studioButtons(done, true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done);
    column->addLayout(footer);

    // Outside the branches above, so the count in the footer follows the activity even without a
    // catalogue.
    connect(&m_binding, &ScenarioBinding::changed, this, &CompetencySheet::refresh);
    refresh();
}

QSet<QString> CompetencySheet::selectedIDs(const Activity &activity)
{
    QSet<QString> ids;
    const JSONValue *tools = activity.fields.find(u"tools"_s);
    if (!tools || !tools->array())
        return ids;
    // A set, so repeats count once: ["a", 3, null, "a"] gives "a" and "", and the footer shows 2.
    for (const JSONValue &element : *tools->array())
        ids.insert(element.string() ? *element.string() : QString());
    return ids;
}

// Resolves the address in the current scenario at each call, since edits made elsewhere can move
// the activity. One that no longer resolves gives a default Activity, and refresh() carries on
// with that.
Activity CompetencySheet::activity() const
{
    const Scenario scenario = m_binding.scenario();
    const std::optional<ActivityPosition> at = ScenarioEdits::resolve(scenario, m_activity);
    return at ? scenario.activity(at->moment, at->activity).value_or(Activity()) : Activity();
}

void CompetencySheet::fillDomains()
{
    if (!m_domain)
        return;
    m_filling = true;
    m_domain->clear();
    m_domain->addItem(L10n::tr(u"Tous les domaines"_s), QString());
    const QString framework = m_framework->currentData().toString();
    const CompetencyCatalog &catalog = *CompetencyCatalog::shared().value();
    // With no framework chosen, "all domains" stays the only entry and the box is disabled below.
    for (const CompetencyCatalog::Framework &entry : catalog.frameworks) {
        if (entry.id != framework)
            continue;
        for (const CompetencyCatalog::Group &group : entry.groups)
            m_domain->addItem(picked(group.labelFr, group.labelEn), group.id);
        break;
    }
    m_domain->setEnabled(!framework.isEmpty());
    m_domain->setCurrentIndex(0);
    m_filling = false;
}

void CompetencySheet::refresh()
{
    // Taken from the scenario and not from the ticks on screen, so edits, undo and changes made
    // elsewhere go through the same path.
    const QSet<QString> selected = selectedIDs(activity());
    m_footer->setText(L10n::fmt(u"%lld compétence(s) sélectionnée(s)"_s, qint64(selected.size())));
    // Without the catalogue there is no list or filter to read, and the footer is all there is to
    // update.
    if (!m_list)
        return;
    const CompetencyCatalog &catalog = *CompetencyCatalog::shared().value();
    const QString framework = m_framework->currentData().toString();
    const QString domain = m_domain->currentData().toString();
    const QString search = m_search->text();
    const bool only = m_selectionOnly->isChecked();
    m_clear->setVisible(!search.isEmpty());
    m_reset->setVisible(!framework.isEmpty() || !domain.isEmpty() || !search.isEmpty() || only);

    // Without the checkbox no selection is passed at all. With it ticked and nothing selected an
    // empty set is passed, which is not the same as nullopt.
    const QList<CompetencyCatalog::Competency> matching = catalog.matching(
        framework, domain, search, only ? std::optional<QSet<QString>>(selected) : std::nullopt);
    m_count->setText(L10n::fmt(u"%lld résultat(s)"_s, qint64(matching.size())));

    // Held until the last row is complete, because setCheckState on a row already in the list
    // emits itemChanged.
    m_filling = true;
    m_list->clear();
    for (const CompetencyCatalog::DomainSection &section : catalog.sections(matching)) {
        QString heading = picked(section.group.labelFr, section.group.labelEn);
        // With all frameworks listed together, the heading gets the framework's name on a line
        // above the domain's; with one chosen, the filter already shows it.
        if (framework.isEmpty())
            heading =
                picked(section.framework.labelFr, section.framework.labelEn) + u'\n' + heading;
        auto *head = new QListWidgetItem(heading, m_list);
        // Neither selectable nor checkable. The itemChanged handler relies on the missing
        // checkable flag to pass headings by.
        head->setFlags(Qt::ItemIsEnabled);
        head->setFont(StudioStyle::font(TextStyle::Callout, QFont::DemiBold));
        for (const CompetencyCatalog::Competency &competency : section.competencies) {
            const QString label = picked(competency.labelFr, competency.labelEn);
            const QString description = picked(competency.descriptionFr, competency.descriptionEn);
            QString text = competency.code + u'\n' + label;
            if (!description.isEmpty())
                text += u'\n' + description;
            auto *row = new QListWidgetItem(text, m_list);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            row->setData(idRole, competency.id);
            // An id in the activity that the catalogue lacks has no row, yet it is counted in the
            // footer, so the footer can show more than there are ticks.
            row->setCheckState(selected.contains(competency.id) ? Qt::Checked : Qt::Unchecked);
            if (!description.isEmpty())
                row->setToolTip(description.toHtmlEscaped());
            // Spoken on its own, a row does not tell which heading it stands under, so the context
            // comes first, then the code and label on one line. The description is left out.
            row->setData(Qt::AccessibleTextRole, QString(catalog.context(competency) + u", "_s +
                                                         competency.code + u", "_s + label));
        }
    }
    m_filling = false;

    const bool empty = matching.isEmpty();
    m_empty->setVisible(empty);
    if (empty) {
        // The hint depends on the checkbox: when it is ticked, the selection itself may be what
        // leaves the list empty, so the text mentions turning it off.
        m_empty->setText(
            L10n::tr(u"Aucune compétence trouvée"_s) + u"\n\n"_s +
            (only ? L10n::tr(u"Modifiez les filtres ou désactivez « Afficher la sélection »."_s)
                  : L10n::tr(u"Essayez un autre mot-clé ou élargissez les filtres."_s)));
        m_empty->setGeometry(m_list->rect());
    }
}

} // namespace lumetra
