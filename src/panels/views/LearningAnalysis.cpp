/*
 * Shows how the scenario's activity time is shared out, as a grid of donut cards, two segment bars
 * and a total. A scenario change leads to display(), which computes slices and hands them to the
 * cards and bars; these only rewrite their legend texts when the slice ids are unchanged, and
 * rebuild the legend otherwise. The grid is arranged apart from the data: a resize works out the
 * number of columns and moves the cards only if it differs. Cards are made once, in the order of
 * the dimension table, and are matched to it by index.
 */
#include "panels/views/LearningAnalysis.h"

#include "editor/BoardFigures.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "panels/LearningStatistics.h"
#include "panels/PanelFigures.h"
#include "panels/views/PanelWidgets.h"
#include "style/FA.h"
#include "style/FlowLayout.h"
#include "style/RefreshWhenShown.h"
#include "style/SectionTitle.h"
#include "style/StudioStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// One donut: the heading before translation, the activity field to group by, and a pointer to the
// member of Pedagogy::Lists that holds its choices. As the pointer names a member and not a list,
// display() can apply it to the lists current at that time.
struct ChartDimension
{
    const char16_t *title;
    const char16_t *key;
    QList<Choice> Pedagogy::Lists::*choices;
};

// The constructor makes one card per entry and display() reads entry i for card i, so the order
// here is also the order of the cards in the grid.
const ChartDimension chartDimensions[] = {
    {u"Type d’apprentissage", u"type", &Pedagogy::Lists::type},
    {u"Modalité", u"locationMode", &Pedagogy::Lists::locationMode},
    {u"Enseignement", u"teachingMode", &Pedagogy::Lists::teachingMode},
    {u"Rythme", u"syncMode", &Pedagogy::Lists::syncMode},
    {u"Évaluation", u"evaluationMode", &Pedagogy::Lists::evaluationMode},
};

void clearLayout(QLayout *layout)
{
    // Taking an item out of a layout does not delete its widget. Deleting at once rather than
    // later also means that a following findChildren() cannot return labels of the old legend.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
}

// The ids keep their slice order, so the same shares in another order compare as different and the
// legend is rebuilt.
QStringList idsOf(const QList<LearningSlice> &slices)
{
    QStringList ids;
    for (const LearningSlice &slice : slices)
        ids.append(slice.id);
    return ids;
}

// Finds labels by object name, so headings and the separate slice names of a ChartCard are left
// out. They come back in the order their rows were created, which is slice order.
QStringList labelsOf(const QWidget *box)
{
    QStringList texts;
    for (const QLabel *label : box->findChildren<QLabel *>(u"legendText"_s))
        texts.append(label->text());
    return texts;
}

} // namespace

ChartCard::ChartCard(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The vertical Maximum policy stops the card from growing past its size hint when the grid has
    // height to spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *card = new PanelCard(16, true, this);
    card->setMinimumHeight(minimumCardHeight);
    outer->addWidget(card);
    QLabel *heading = styledLabel(title, int(TextStyle::Headline), card);
    card->stack()->addWidget(heading);
    m_chart = new DonutChart(card);
    card->stack()->addWidget(m_chart);
    m_legend = new QVBoxLayout();
    m_legend->setSpacing(6);
    card->stack()->addLayout(m_legend);
    card->stack()->addStretch(1);
}

void ChartCard::setSlices(const QList<LearningSlice> &slices)
{
    // Must be read before the next line, because the chart itself holds the previous slices;
    // afterwards the comparison would be of the new list with itself.
    const bool sameShares = idsOf(slices) == idsOf(m_chart->slices());
    m_chart->setSlices(slices);
    m_chart->setAccessibleName(AnalysisFigures::chartAccessibleName(m_title, slices));
    // Percentages are relative to the sum of these slices: 30 minutes out of slices of 30 and 90
    // are a quarter.
    const double total = AnalysisFigures::sum(slices);
    // An edit mostly changes minutes, not which shares there are: only the texts change then.
    if (sameShares && m_legend->count() == slices.size()) {
        // Label i belongs to slice i, as the rows were created in slice order and the ids have not
        // changed. Only the percentages are rewritten, which relies on an id keeping its label and
        // colour.
        const QList<QLabel *> texts = findChildren<QLabel *>(u"legendText"_s);
        for (qsizetype i = 0; i < slices.size() && i < texts.size(); ++i)
            texts[i]->setText(AnalysisFigures::chartLegendPercent(slices[i].minutes, total));
        return;
    }
    clearLayout(m_legend);
    for (const LearningSlice &slice : slices) {
        auto *row = new QWidget();
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(5);
        line->addWidget(new LegendDot(slice.color, row), 0, Qt::AlignVCenter);
        QLabel *label = styledLabel(slice.label, int(TextStyle::Caption), row, true);
        label->setWordWrap(true);
        // A long name wraps but is held to two lines: with a line spacing of 15 pixels the label
        // is at most 30 high.
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2);
        line->addWidget(label, 1);
        line->addSpacing(3);
        QLabel *percent = styledLabel(AnalysisFigures::chartLegendPercent(slice.minutes, total),
                                      int(TextStyle::Caption), row, true);
        // This name is how the shortcut above and legendTexts() find the label; without it,
        // percentages would go stale after an edit.
        percent->setObjectName(u"legendText"_s);
        line->addWidget(percent);
        m_legend->addWidget(row);
    }
}

QStringList ChartCard::legendTexts() const { return labelsOf(this); }

DistributionBar::DistributionBar(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *card = new PanelCard(14, true, this);
    outer->addWidget(card);
    card->stack()->addWidget(styledLabel(title, int(TextStyle::Headline), card));
    m_bar = new SegmentBar(card);
    card->stack()->addWidget(m_bar);
    // The legend has its own widget, which limits the label search to legend entries and lets the
    // flow layout wrap them within the bar's width.
    m_legendBox = new QWidget(card);
    m_legend = new FlowLayout(18, m_legendBox);
    card->stack()->addWidget(m_legendBox);
}

void DistributionBar::setSlices(const QList<LearningSlice> &slices)
{
    const bool sameShares = idsOf(slices) == idsOf(m_bar->slices());
    m_bar->setSlices(slices);
    const double total = AnalysisFigures::sum(slices);
    // The same shortcut as in ChartCard, but an entry here has a single label, so barLegend() is
    // given the whole slice and the full text is replaced.
    if (sameShares && m_legend->count() == slices.size()) {
        const QList<QLabel *> texts = m_legendBox->findChildren<QLabel *>(u"legendText"_s);
        for (qsizetype i = 0; i < slices.size() && i < texts.size(); ++i)
            texts[i]->setText(AnalysisFigures::barLegend(slices[i], total));
        return;
    }
    clearLayout(m_legend);
    for (const LearningSlice &slice : slices) {
        auto *entry = new QWidget(m_legendBox);
        auto *line = new QHBoxLayout(entry);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(5);
        line->addWidget(new LegendDot(slice.color, entry), 0, Qt::AlignVCenter);
        QLabel *text = styledLabel(AnalysisFigures::barLegend(slice, total),
                                   int(TextStyle::Caption), entry, true);
        text->setObjectName(u"legendText"_s);
        line->addWidget(text);
        m_legend->addWidget(entry);
    }
}

QStringList DistributionBar::legendTexts() const { return labelsOf(m_legendBox); }

LearningAnalysis::LearningAnalysis(ScenarioBinding &binding, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"learningAnalysis"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 8, 0, 8);
    stack->setSpacing(32);

    auto *header = new QHBoxLayout();
    header->addWidget(new SectionTitle(L10n::tr(u"Expérience d’apprentissage"_s), this));
    header->addStretch(1);
    auto *clock = new FA(u"clock"_s, 12, this);
    clock->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(clock);
    m_total = styledLabel({}, int(TextStyle::Body), this, true);
    m_total->setObjectName(u"analysisTotal"_s);
    header->addWidget(m_total);
    stack->addLayout(header);

    m_empty = emptyContent(
        L10n::tr(u"Rien à analyser"_s), u"analysis"_s,
        L10n::tr(u"Ajoutez des activités pour analyser l’expérience d’apprentissage."_s), this);
    stack->addWidget(m_empty);

    m_content = new QWidget(this);
    m_content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(32);
    m_warning = styledLabel(
        L10n::tr(u"Certaines activités n’ont pas encore de mode d’enseignement défini."_s),
        int(TextStyle::Callout), m_content, true);
    m_warning->setWordWrap(true);
    content->addWidget(m_warning);
    m_grid = new QWidget(m_content);
    m_grid->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(int(AnalysisFigures::chartSpacing));
    for (const ChartDimension &dimension : chartDimensions)
        m_charts.append(new ChartCard(L10n::tr(QString::fromUtf16(dimension.title)), m_grid));
    content->addWidget(m_grid);
    m_groupBar = new DistributionBar(L10n::tr(u"Groupe"_s), m_content);
    content->addWidget(m_groupBar);
    m_aiasBar =
        new DistributionBar(L10n::tr(u"AIAS · Répartition pondérée par la durée"_s), m_content);
    content->addWidget(m_aiasBar);
    stack->addWidget(m_content);
    stack->addStretch(1);

    // The cards are children of the grid widget but sit in no layout until this call places them.
    layOutCharts();
    // The lambda keeps a reference to the binding, so the binding must outlive this view.
    m_shown = new RefreshWhenShown(this, [this, &binding] { display(binding.scenario()); });
    m_shown->request();
    connect(&binding, &ScenarioBinding::changed, m_shown, &RefreshWhenShown::request);
}

void LearningAnalysis::display(const Scenario &scenario)
{
    const QList<Activity> activities = AnalysisFigures::activities(scenario);
    m_total->setText(L10n::fmt(u"%@ min"_s, formatMinutes(AnalysisFigures::total(activities))));
    const bool empty = activities.isEmpty();
    m_empty->setVisible(empty);
    m_content->setVisible(!empty);
    // The total is already updated at this point. Cards and bars keep their earlier slices, unseen
    // while their container is hidden, and get new ones once there are activities again.
    if (empty)
        return;
    m_warning->setVisible(AnalysisFigures::teachingModeUndefined(activities));
    const Pedagogy::Lists &lists = Pedagogy::current();
    for (qsizetype i = 0; i < m_charts.size(); ++i) {
        const ChartDimension &dimension = chartDimensions[i];
        // The expression lists.*dimension.choices picks the dimension's list out of the current
        // lists, for instance lists.type for the first entry.
        m_charts[i]->setSlices(LearningStatistics::slices(
            activities, QString::fromUtf16(dimension.key), lists.*dimension.choices));
    }
    m_groupBar->setSlices(LearningStatistics::slices(activities, u"groupMode"_s, lists.groupMode));
    m_aiasBar->setSlices(LearningStatistics::aias(activities));
}

QString LearningAnalysis::totalText() const { return m_total->text(); }
bool LearningAnalysis::warningShown() const
{
    // The container is checked as well, because display() returns early on an empty scenario and
    // leaves the warning's own flag as it was. isHidden() reads the explicit flag, so the answer
    // does not depend on the panel being on screen.
    return !m_content->isHidden() && !m_warning->isHidden();
}
bool LearningAnalysis::emptyShown() const { return !m_empty->isHidden(); }

void LearningAnalysis::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutCharts();
}

void LearningAnalysis::layOutCharts()
{
    const int columns = AnalysisFigures::chartColumns(width());
    // Resize events come in quick succession while the column count rarely changes; returning here
    // spares the grid a rebuild for each of them.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (ChartCard *card : m_charts)
        m_gridLayout->removeWidget(card);
    // A grid layout does not drop columns once it has them. Going from 3 columns to 2 without this
    // reset, the empty third would keep its stretch and take up width.
    for (int c = 0; c < m_gridLayout->columnCount(); ++c)
        m_gridLayout->setColumnStretch(c, 0);
    // Fills row by row: with 3 columns, card 4 goes to row 4 / 3 = 1 and column 4 % 3 = 1. The
    // column count must be at least 1, as it is the divisor.
    for (qsizetype i = 0; i < m_charts.size(); ++i)
        m_gridLayout->addWidget(m_charts[i], int(i) / columns, int(i) % columns, Qt::AlignTop);
    for (int c = 0; c < columns; ++c)
        m_gridLayout->setColumnStretch(c, 1);
}

} // namespace lumetra
