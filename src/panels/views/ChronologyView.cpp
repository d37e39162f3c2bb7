/*
 * Shows the scenario as one card per moment, in which each lane's track places the moment's
 * activities side by side, and offers a sheet to choose the lanes. A scenario change asks for a
 * refresh, which throws the cards away and builds new ones, so a track works on the activities it
 * was made with and has no update path. Painting, hit testing, tooltips and accessible items walk
 * the same list of block widths, which keeps them in agreement about where a block lies. The sheet
 * writes through the binding, whose change signal then reaches both its own switches and the
 * cards.
 */
#include "panels/views/ChronologyView.h"

#include "editor/BoardFigures.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "panels/PanelFigures.h"
#include "panels/views/PanelWidgets.h"
#include "style/AccessibleItem.h"
#include "style/ActionLabel.h"
#include "style/RefreshWhenShown.h"
#include "style/SectionTitle.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Used by the lane rows and by the percentage axis below them: the axis is indented by 110 + 12 =
// 122 pixels, so its 0 tick starts where the tracks start. Changing one place only would shift the
// axis against the tracks.
constexpr int labelColumn = 110;
constexpr int laneSpacing = 12;

// Falls back to the description when the title is empty. The result can still be empty: the
// tooltip is then hidden, while blockName() puts its untitled text in.
QString helpOf(const Activity &activity)
{
    const QString title = activity[u"title"_s];
    return title.isEmpty() ? activity[u"description"_s] : title;
}

// Builds the card without a parent; the layout that refresh() adds it to gives it one, and
// refresh() deletes it again at the next change. Each lane gets a track over the full activity
// list of the moment, since a track needs the activities of other lanes too to leave the right
// gaps.
QWidget *momentCard(const Moment &moment, const QList<TimelineLane> &lanes,
                    const std::function<void(const QString &)> &selectMoment)
{
    auto *card = new PanelCard(8, true);
    card->setObjectName(u"momentCard"_s);
    auto *titleRow = new QHBoxLayout();
    const QString title = moment[u"title"_s];
    titleRow->addWidget(styledLabel(title.isEmpty() ? L10n::tr(u"Sans titre"_s) : title,
                                    int(TextStyle::Headline), card));
    titleRow->addStretch(1);
    QLabel *total = styledLabel(
        L10n::fmt(u"%@ min"_s, formatMinutes(moment.activities().isEmpty()
                                                 ? 0
                                                 : AnalysisFigures::total(moment.activities()))),
        int(TextStyle::Caption), card, true);
    total->setFont(StudioStyle::font(TextStyle::Caption, QFont::Medium));
    titleRow->addWidget(total);
    card->stack()->addLayout(titleRow);
    card->stack()->addSpacing(6);
    for (const TimelineLane &lane : lanes) {
        auto *row = new QHBoxLayout();
        row->setSpacing(laneSpacing);
        QLabel *label = styledLabel(lane.label, int(TextStyle::Caption), card, true);
        label->setFixedWidth(labelColumn);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(label);
        // The label has a fixed width and the track takes what is left, so the tracks of a card
        // are equally wide and an activity starts at the same x in each of them.
        row->addWidget(new TimelineTrack(lane, moment, selectMoment, card), 1);
        card->stack()->addLayout(row);
    }
    auto *axis = new QHBoxLayout();
    axis->setContentsMargins(labelColumn + laneSpacing, 0, 0, 0);
    // Gives the ticks 0, 25, 50, 75 and 100. A stretch goes before each tick but the first, which
    // pins 0 to the left end of the axis and 100 to the right end. The ticks stand for shares of
    // the track's width, not for minutes.
    for (int step = 0; step <= 4; ++step) {
        if (step > 0)
            axis->addStretch(1);
        QLabel *tick = new QLabel(L10n::fmt(u"%lld\u00A0%%"_s, step * 25), card);
        tick->setFont(StudioStyle::font(9));
        tick->setForegroundRole(QPalette::PlaceholderText);
        axis->addWidget(tick);
    }
    card->stack()->addLayout(axis);
    return card;
}

// A drawn block of a track, read as a list item that a press selects its moment with.
class TimelineBlock : public AccessibleItem
{
public:
    // The index is that of the activity in the track, not the position among the accessible
    // children; the two differ as soon as an earlier activity belongs to another lane.
    TimelineBlock(TimelineTrack *track, int index)
        : AccessibleItem(track, QAccessible::ListItem)
        , m_index(index)
    {
    }
    int index() const { return m_index; }

protected:
    QString name() const override { return track()->blockName(m_index); }
    QRect localRect() const override { return track()->blockRect(m_index).toRect(); }
    void press() override { track()->selectMoment(); }

private:
    // The cast holds because the constructor accepts nothing but a TimelineTrack as owner.
    TimelineTrack *track() const { return static_cast<TimelineTrack *>(owner()); }
    int m_index;
};

// A track is a list named by its lane, whose items are its drawn blocks.
class TimelineTrackAccess : public QAccessibleWidget
{
public:
    explicit TimelineTrackAccess(TimelineTrack *track)
        : QAccessibleWidget(track, QAccessible::List)
    {
    }
    int childCount() const override { return int(track()->drawnBlocks().size()); }
    // Translates a child position into an activity index. If activities 0, 2 and 5 are drawn,
    // child 1 is the block of activity 2. Items are kept under the activity index, and a position
    // outside the drawn blocks gives null.
    QAccessibleInterface *child(int i) const override
    {
        const QList<int> blocks = track()->drawnBlocks();
        if (i < 0 || i >= blocks.size())
            return nullptr;
        return m_blocks.item(blocks[i], [&] { return new TimelineBlock(track(), blocks[i]); });
    }
    // The inverse of child(): with activities 0, 2 and 5 drawn, the block of activity 5 answers 2.
    // Role and parent are checked before the static_cast, because the interface passed in may be
    // of another class; anything foreign gives -1.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->role() == QAccessible::ListItem && child->parent() == this)
            return int(
                track()->drawnBlocks().indexOf(static_cast<const TimelineBlock *>(child)->index()));
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? track()->laneLabel() : QAccessibleWidget::text(t);
    }

private:
    TimelineTrack *track() const { return static_cast<TimelineTrack *>(widget()); }
    mutable AccessibleItems<int> m_blocks;
};

// Qt offers objects of many classes to an installed factory. Null for anything but a track lets Qt
// go on to its other factories.
QAccessibleInterface *trackFactory(const QString &, QObject *object)
{
    if (auto *track = qobject_cast<TimelineTrack *>(object))
        return new TimelineTrackAccess(track);
    return nullptr;
}

} // namespace

TimelineTrack::TimelineTrack(const TimelineLane &lane, const Moment &moment,
                             std::function<void(const QString &)> selectMoment, QWidget *parent)
    : QWidget(parent)
    , m_lane(lane)
    , m_momentId(moment.id())
    , m_activities(moment.activities())
    , m_selectMoment(std::move(selectMoment))
{
    // The static initialiser runs once, when the first track is made, so the factory is in place
    // before assistive tools can ask about a track.
    static const bool accessible = [] {
        QAccessible::installFactory(&trackFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFixedHeight(trackHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Block texts are worked out once here, in step with m_activities: paintEvent() reads
    // m_texts[i] for activity i, so the two lists must keep the same length and order.
    const QList<Choice> &types = Pedagogy::current().type;
    for (const Activity &activity : m_activities)
        m_texts.append(timelineBlockText(activity, types));
}

// An activity belongs to the lane when its field named by the lane's key equals the lane's value.
// The index is not checked, so callers must pass one that lies within m_activities.
bool TimelineTrack::drawn(qsizetype index) const
{
    return m_activities[index][m_lane.key] == m_lane.value;
}

// Ranges include their left edge and exclude their right one, so a shared edge belongs to the
// block on the right: with widths 100 and 50, x = 99.5 hits activity 0 and x = 100 hits activity
// 1. The thin margins that painting leaves around a block count as part of it here. Positions
// before the first or past the last width give -1.
int TimelineTrack::blockAt(double x) const
{
    const QList<double> widths = timelineBlockWidths(m_activities, width());
    double left = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        if (x >= left && x < left + widths[i])
            return drawn(i) ? int(i) : -1;
        left += widths[i];
    }
    return -1;
}

QList<int> TimelineTrack::drawnBlocks() const
{
    QList<int> blocks;
    for (qsizetype i = 0; i < m_activities.size(); ++i) {
        if (drawn(i))
            blocks.append(int(i));
    }
    return blocks;
}

// Sums the widths before the block, then takes one pixel off each side: with widths 100 and 50,
// block 1 starts at 101 and is 48 wide. A block narrower than two pixels gets width 0 instead of a
// negative one, and so does an index past the end. This must match the rectangle in paintEvent().
QRectF TimelineTrack::blockRect(int index) const
{
    const QList<double> widths = timelineBlockWidths(m_activities, width());
    double left = 0;
    for (int i = 0; i < index && i < widths.size(); ++i)
        left += widths[i];
    return QRectF(left + 1, 0, std::max(widths.value(index) - 2, 0.0), trackHeight);
}

QString TimelineTrack::blockName(int index) const
{
    const Activity &activity = m_activities[index];
    const QString title = helpOf(activity);
    return L10n::fmt(L10n::tr(u"%@, %@, %@ min"_s),
                     Pedagogy::label(activity[u"type"_s], Pedagogy::current().type),
                     title.isEmpty() ? L10n::tr(u"Sans titre"_s) : title,
                     formatMinutes(activity.duration()));
}

void TimelineTrack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The base line is painted first, so blocks cover it and it shows mainly in the gaps left by
    // activities of other lanes.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), StudioStyle::line(this));
    const QList<double> widths = timelineBlockWidths(m_activities, width());
    QFont font = StudioStyle::font(10, QFont::DemiBold);
    painter.setFont(font);
    double left = 0;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const double w = widths[i];
        if (drawn(i)) {
            const QRectF block(left + 1, 0, std::max(w - 2, 0.0), trackHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(StudioStyle::color(m_activities[i][u"type"_s]));
            painter.drawRoundedRect(block, blockRadius, blockRadius);
            // Black at alpha 191 of 255, about 75 %, lets some of the block's colour through the
            // text.
            painter.setPen(QColor(0, 0, 0, 191));
            painter.drawText(
                block, Qt::AlignCenter | Qt::TextSingleLine,
                painter.fontMetrics().elidedText(m_texts[i], Qt::ElideRight, int(block.width())));
        }
        // Activities that are not drawn advance the position too. If only drawn ones did, later
        // blocks would slide left and no longer lie where blockAt() and blockRect() place them.
        left += w;
    }
}

void TimelineTrack::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && blockAt(event->position().x()) >= 0) {
        m_selectMoment(m_momentId);
        return;
    }
    // The base class ignores the press, so a click on empty space or with another button can still
    // reach the parent widget.
    QWidget::mousePressEvent(event);
}

bool TimelineTrack::event(QEvent *event)
{
    // Blocks are painted, not widgets, so one tooltip for the whole track would not do: the text
    // is looked up from the pointer's position. Escaping shows a title such as "a < b" literally
    // inside the rich text, and hiding on an empty text removes the tip of a block the pointer has
    // left.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = blockAt(help->pos().x());
        const QString text = index >= 0 ? helpOf(m_activities[index]) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), u"<qt>"_s + text.toHtmlEscaped() + u"</qt>"_s,
                               this);
        return true;
    }
    return QWidget::event(event);
}

ChronologyView::ChronologyView(ScenarioBinding &binding,
                               std::function<void(const QString &)> selectMoment, QWidget *parent)
    : QWidget(parent)
    , m_binding(binding)
    , m_selectMoment(std::move(selectMoment))
{
    setObjectName(u"chronology"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(28);
    auto *header = new QHBoxLayout();
    header->addWidget(new SectionTitle(L10n::tr(u"Chronologie des activités"_s), this));
    header->addStretch(1);
    auto *button = new QPushButton(this);
    button->setObjectName(u"configureLanes"_s);
    ActionLabel::apply(*button, L10n::tr(u"Configurer les lignes"_s), u"settings"_s);
    studioButtons(button);
    connect(button, &QPushButton::clicked, this, &ChronologyView::configure);
    header->addWidget(button);
    stack->addLayout(header);
    m_empty =
        emptyContent(L10n::tr(u"Aucune activité"_s), u"chronology"_s,
                     L10n::tr(u"Ajoutez des activités pour afficher leur chronologie."_s), this);
    stack->addWidget(m_empty);
    m_cards = new QVBoxLayout();
    m_cards->setSpacing(28);
    stack->addLayout(m_cards);
    stack->addStretch(1);
    // Set up last, because refresh() uses m_empty and m_cards. The explicit request covers the
    // first fill; after that, requests come from the binding's signal.
    m_shown = new RefreshWhenShown(this, [this] { refresh(); });
    m_shown->request();
    connect(&binding, &ScenarioBinding::changed, m_shown, &RefreshWhenShown::request);
}

void ChronologyView::refresh()
{
    const Scenario scenario = m_binding.scenario();
    // The test counts activities, not moments: a scenario with moments but no activities shows
    // this placeholder together with its empty cards.
    m_empty->setVisible(scenario.activityCount() == 0);
    // takeAt() hands over the layout item but leaves the card alive as a child of this view, so
    // both have to be deleted.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Lanes are worked out once from the whole scenario, which gives each card the same rows in
    // the same order.
    const QList<TimelineLane> lanes = TimelineLane::lanes(scenario);
    for (const Moment &moment : scenario.moments())
        m_cards->addWidget(momentCard(moment, lanes, m_selectMoment));
}

// open() shows the sheet window-modal and returns at once, so the sheet must live on the heap and
// free itself when closed.
void ChronologyView::configure()
{
    auto *sheet = new TimelineConfigurationSheet(m_binding, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

TimelineConfigurationSheet::TimelineConfigurationSheet(ScenarioBinding &binding, QWidget *parent)
    : QDialog(parent)
    , m_binding(binding)
    , m_groups(TimelineConfiguration::groups())
{
    setObjectName(u"timelineConfiguration"_s);
    setWindowTitle(L10n::tr(u"Configurer les lignes"_s));
    setAccessibleName(windowTitle());
    setFixedSize(side, side);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    auto *form = new QFormLayout();
    m_dimension = new QComboBox(this);
    for (const TimelineConfiguration::Group &group : m_groups)
        m_dimension->addItem(group.title, group.key);
    form->addRow(L10n::tr(u"Dimension"_s), m_dimension);
    stack->addLayout(form);
    auto *section = new QGroupBox(L10n::tr(u"Lignes affichées"_s), this);
    m_switches = new QVBoxLayout(section);
    stack->addWidget(section);
    stack->addStretch(1);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    auto *done = new QPushButton(L10n::tr(u"Terminé"_s), this);
    done->setDefault(true);
    studioButtons(done, true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(done);
    stack->addLayout(row);
    // Connected after the combo box is filled: adding its first item makes that item current, and
    // the signal would call setCategory() while m_switches is still null.
    connect(m_dimension, &QComboBox::currentIndexChanged, this,
            [this] { setCategory(m_dimension->currentData().toString()); });
    // A change made elsewhere (undo) shows in the switches at once.
    connect(&m_binding, &ScenarioBinding::changed, this,
            &TimelineConfigurationSheet::rebuildSwitches);
    rebuildSwitches();
}

// When called from outside, setCurrentIndex() emits the signal that calls this method again with
// the same category. That inner call finds the index already matching, so the recursion ends
// there. A category missing from the combo box leaves it as it is and produces no switches.
void TimelineConfigurationSheet::setCategory(const QString &category)
{
    m_category = category;
    const int index = m_dimension->findData(category);
    if (index >= 0 && index != m_dimension->currentIndex())
        m_dimension->setCurrentIndex(index);
    rebuildSwitches();
}

void TimelineConfigurationSheet::rebuildSwitches()
{
    while (QLayoutItem *item = m_switches->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const JSONArray stored = TimelineConfiguration::stored(m_binding.scenario());
    for (const TimelineConfiguration::Group &group : m_groups) {
        if (group.key != m_category)
            continue;
        for (const Choice &choice : group.choices) {
            auto *box = new QCheckBox(choice.label);
            box->setObjectName(choice.id);
            // Checked before toggled is connected; the other way round, building the switches
            // would itself write to the scenario.
            box->setChecked(TimelineConfiguration::isShown(stored, m_category, choice.id));
            connect(box, &QCheckBox::toggled, this, [this, choice](bool shown) {
                // Copied at the moment of the toggle, since the user may pick another dimension
                // before the queued call runs.
                const QString category = m_category;
                // Rebuilt by the change signal; deferred so the box is not deleted in its slot.
                QMetaObject::invokeMethod(
                    this,
                    [this, category, choice, shown] {
                        // The new scenario is computed from the one apply() passes in, not from
                        // the array read when the switches were built, so changes made in between
                        // are kept.
                        m_binding.apply([&](const Scenario &scenario) {
                            return TimelineConfiguration::setShown(scenario, category, choice,
                                                                   shown);
                        });
                    },
                    Qt::QueuedConnection);
            });
            m_switches->addWidget(box);
        }
    }
}

} // namespace lumetra
