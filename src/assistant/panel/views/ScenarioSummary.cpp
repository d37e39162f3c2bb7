/*
 * Draws a scenario read-only for comparison, along with the framed list of proposed changes.
 * rebuild() recreates the whole summary whenever the filter changes: visibleMoments() first picks
 * the indexes to show, then momentCard() and activityRow() turn them into widgets. Kinds are
 * looked up by the ids of moments and activities, so the changes passed in must belong to the same
 * side as the scenario. The JSON section is filled only while it is open, and m_showJSON carries
 * its state from one rebuild to the next.
 */
#include "assistant/panel/views/ScenarioSummary.h"

#include "assistant/panel/views/ChangeTag.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/TypeBadge.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The fixed plain format shows a text with angle brackets as typed; by default a QLabel would
// guess and might read it as markup.
QLabel *plainLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Labels draw with WindowText; Text is set too, for widgets that draw with that role.
void tint(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

// An icon followed by a text, the text wrapping as far as it needs.
QWidget *iconLabel(const QString &icon, const QColor &iconColor, QLabel *text)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // pointSizeF() is -1 for a font sized in pixels, and the icon then falls back to 12.
    auto *fa = new FA(icon, text->font().pointSizeF() > 0 ? text->font().pointSizeF() : 12);
    fa->setColor(iconColor);
    layout->addWidget(fa, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return row;
}

// The 'g' format drops trailing zeros: 45.0 reads 45, while 7.5 keeps its decimal, with the
// separator of the locale.
QString numberText(double value) { return L10n::locale().toString(value, 'g', 15); }

} // namespace

ProposalChangeList::ProposalChangeList(const QList<ProposalDiff::Line> &lines, QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    m_count = new QLabel(L10n::fmt(u"%lld modification(s) proposée(s)"_s, lines.size()), this);
    m_count->setFont(StudioStyle::font(TextStyle::Headline, QFont::DemiBold));
    layout->addWidget(m_count);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(5);
    for (const ProposalDiff::Line &line : lines) {
        QLabel *text = plainLabel(line.text);
        text->setFont(StudioStyle::font(TextStyle::Callout));
        // The name carries the id of the line, so that one row can be found among the children.
        text->setObjectName(u"line-%1"_s.arg(line.id));
        m_lines.append(text);
        rows->addWidget(
            iconLabel(ChangeKinds::symbol(line.kind), ChangeKinds::color(line.kind), text));
    }
    rows->addStretch();
    // From scrollingLines rows on, the list gets a fixed height and scrolls, so a long proposal
    // cannot push the rest of the dialog away. A shorter list takes the height it needs.
    m_scrolls = lines.size() >= scrollingLines;
    if (m_scrolls) {
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(scrollingHeight);
        scroll->setWidget(list);
        scroll->viewport()->setAutoFillBackground(false);
        // setWidget() turns this property on, so it has to be cleared afterwards; otherwise the
        // list would cover the tint that paintEvent() draws.
        list->setAutoFillBackground(false);
        layout->addWidget(scroll);
    } else {
        layout->addWidget(list);
    }
}

QStringList ProposalChangeList::lineTexts() const
{
    QStringList texts;
    for (const QLabel *label : m_lines)
        texts.append(label->text());
    return texts;
}

void ProposalChangeList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = StudioStyle::field(StudioStyle::appearanceOf(palette()));
    // Scales the alpha the colour already has instead of replacing it: 0.5 becomes 0.3.
    fill.setAlphaF(fill.alphaF() * 0.6f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

ScenarioSummary::ScenarioSummary(const QString &title, const Scenario &scenario,
                                 const std::optional<ProposalDiff::Side> &changes, bool onlyChanges,
                                 QWidget *parent)
    : QScrollArea(parent)
    , m_title(title)
    , m_scenario(scenario)
    , m_changes(changes)
    , m_onlyChanges(onlyChanges)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // A bar that is always there keeps the text width, and so the wrapping, the same however long
    // the content gets. Long texts wrap, as sideways scrolling is off.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumWidth(350);
    rebuild();
}

void ScenarioSummary::setOnlyChanges(bool onlyChanges)
{
    // A rebuild throws away all the widgets, so an unchanged value returns before it.
    if (onlyChanges == m_onlyChanges)
        return;
    m_onlyChanges = onlyChanges;
    rebuild();
}

// Works on data alone and returns indexes into the moments and their activities. With the filter
// on, a moment stays if it has a kind of its own or is listed in touchedMoments. A modified moment
// with three activities, of which only the second has a kind, gives activities {1} and hidden 2.
QList<ScenarioSummary::VisibleMoment>
ScenarioSummary::visibleMoments(const Scenario &scenario,
                                const std::optional<ProposalDiff::Side> &changes, bool onlyChanges)
{
    QList<VisibleMoment> result;
    const QList<Moment> moments = scenario.moments();
    for (qsizetype m = 0; m < moments.size(); ++m) {
        const Moment &moment = moments[m];
        const QString id = moment.id();
        std::optional<ProposalDiff::Kind> kind;
        if (changes && changes->kinds.contains(id))
            kind = changes->kinds.value(id);
        // With the filter on and no changes given, every moment is skipped and the result is
        // empty.
        if (onlyChanges && (!changes || (!kind && !changes->touchedMoments.contains(id))))
            continue;
        VisibleMoment visible{m, {}, 0};
        // An added or removed moment shows all its activities, since the whole card is then the
        // change. An absent kind compares unequal to both, so a moment that is merely touched
        // shows only its changed activities.
        const bool all = !onlyChanges || kind == ProposalDiff::Kind::added ||
                         kind == ProposalDiff::Kind::removed;
        const QList<Activity> activities = moment.activities();
        for (qsizetype a = 0; a < activities.size(); ++a) {
            // `changes` is dereferenced only when `all` is false, which needs the filter to be on;
            // the check above has then already skipped the moment if `changes` is absent. Keep the
            // two conditions together when changing either.
            if (all || changes->kinds.contains(activities[a].id()))
                visible.activities.append(a);
            else
                ++visible.hidden;
        }
        result.append(visible);
    }
    return result;
}

QString ScenarioSummary::documentJSON(const Scenario &scenario)
{
    try {
        return QString::fromUtf8(JSONValue(scenario.fields).toJson());
    } catch (const std::exception &) {
        // A failed serialisation opens an empty box. Letting the exception out would send it
        // through a slot of the toggle, which Qt does not support.
        return {};
    }
}

// Does not look at the filter, so tags and highlights remain when the unchanged parts are shown
// too.
std::optional<ProposalDiff::Kind> ScenarioSummary::kindOf(const QString &id) const
{
    if (m_changes && m_changes->kinds.contains(id))
        return m_changes->kinds.value(id);
    return std::nullopt;
}

void ScenarioSummary::rebuild()
{
    m_drawnKinds.clear();
    // The old editor belongs to the old content, which setWidget() deletes at the end. The pointer
    // is cleared now because showJSON() deletes whatever it finds there.
    m_json = nullptr;
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(18);

    auto *caption = new QLabel(m_title.toUpper());
    QFont captionFont = StudioStyle::font(TextStyle::Caption, QFont::Bold);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    caption->setFont(captionFont);
    tint(caption, StudioStyle::secondary(StudioStyle::appearanceOf(palette())));
    m_layout->addWidget(caption);

    QLabel *name = plainLabel(m_scenario.name());
    name->setFont(StudioStyle::font(TextStyle::Title2, QFont::Bold));
    m_layout->addWidget(name);

    QLabel *stats =
        plainLabel(L10n::fmt(u"%@ min · %lld activités"_s, numberText(m_scenario.duration()),
                             m_scenario.activityCount()));
    const QColor secondary = StudioStyle::secondary(StudioStyle::appearanceOf(palette()));
    tint(stats, secondary);
    m_layout->addWidget(iconLabel(u"clock"_s, secondary, stats));

    const JSONValue description = m_scenario.meta().value(u"description"_s);
    // The type is tested first because the string is dereferenced next. A missing, empty or
    // non-text description adds no label, and so no gap.
    if (description.isString() && !description.string()->isEmpty())
        m_layout->addWidget(plainLabel(*description.string()));

    m_shown = visibleMoments(m_scenario, m_changes, m_onlyChanges);
    m_noChange = nullptr;
    // Without this note, a side on which nothing passes the filter would look like an empty
    // scenario. With the filter off it does not appear.
    if (m_onlyChanges && m_shown.isEmpty()) {
        m_noChange = plainLabel(L10n::tr(u"Aucun moment ni activité ne change de ce côté."_s));
        tint(m_noChange, secondary);
        m_layout->addWidget(m_noChange);
    }
    const QList<Moment> moments = m_scenario.moments();
    // The stored indexes count within the moments of m_scenario, so the list used here must come
    // from the same scenario that visibleMoments() read.
    for (const VisibleMoment &visible : m_shown)
        m_layout->addWidget(momentCard(moments[visible.index], visible));

    m_jsonToggle = new QToolButton;
    m_jsonToggle->setText(L10n::tr(u"Document complet (JSON)"_s));
    m_jsonToggle->setCheckable(true);
    m_jsonToggle->setChecked(m_showJSON);
    m_jsonToggle->setAutoRaise(true);
    m_jsonToggle->setFocusPolicy(Qt::NoFocus);
    m_jsonToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_jsonToggle->setArrowType(m_showJSON ? Qt::DownArrow : Qt::RightArrow);
    m_layout->addWidget(m_jsonToggle);
    // This empty layout reserves the place under the toggle, so the editor can come and go without
    // disturbing the items around it.
    auto *jsonBox = new QVBoxLayout;
    jsonBox->setContentsMargins(0, 0, 0, 0);
    m_layout->addLayout(jsonBox);
    // The content exists only while open; the toggle itself is never rebuilt under its signal.
    auto showJSON = [this, jsonBox](bool open) {
        m_showJSON = open;
        m_jsonToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        // Deleting the editor also takes it out of jsonBox. On the first call the pointer is null
        // and the delete does nothing.
        delete m_json;
        m_json = nullptr;
        if (!open)
            return;
        m_json = new QPlainTextEdit(documentJSON(m_scenario));
        m_json->setReadOnly(true);
        m_json->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // Only the size comes from the caption style; the face stays the fixed-width one of the
        // system. pixelSize() is -1 for a font sized in points, so this relies on the style font
        // being sized in pixels.
        mono.setPixelSize(StudioStyle::font(TextStyle::Caption).pixelSize());
        m_json->setFont(mono);
        m_json->setMinimumHeight(240);
        jsonBox->addWidget(m_json);
    };
    // The direct call restores an open section after a rebuild. setChecked() ran before the
    // connection was made, so it could not do this.
    showJSON(m_showJSON);
    // Each rebuild makes a new toggle and connects it; the old connection ends with the old
    // toggle, so the handlers do not pile up.
    connect(m_jsonToggle, &QToolButton::toggled, this, showJSON);
    m_layout->addStretch();
    // Replaces and deletes the previous content with all its cards. It comes last because a scroll
    // area expects the widget to have its layout already when it is handed over.
    setWidget(m_content);
}

QWidget *ScenarioSummary::momentCard(const Moment &moment, const VisibleMoment &visible)
{
    auto *card = new QWidget;
    card->setObjectName(u"moment-"_s + moment.id());
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);

    const std::optional<ProposalDiff::Kind> kind = kindOf(moment.id());
    auto *heading = new QWidget;
    auto *headingLayout = new QVBoxLayout(heading);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->setSpacing(6);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    QLabel *title = plainLabel(moment[u"title"_s]);
    title->setFont(StudioStyle::font(TextStyle::Headline, QFont::DemiBold));
    titleRow->addWidget(title);
    if (kind) {
        titleRow->addWidget(new ChangeTag(*kind));
        // Recorded along with the tag, so m_drawnKinds holds the changes drawn in this build;
        // activities hidden by the filter are not in it.
        m_drawnKinds.insert(moment.id(), *kind);
    }
    titleRow->addStretch();
    headingLayout->addLayout(titleRow);
    const QString objectives = moment[u"objectives"_s];
    const QColor secondary = StudioStyle::secondary(StudioStyle::appearanceOf(palette()));
    if (!objectives.isEmpty()) {
        QLabel *label = plainLabel(objectives);
        tint(label, secondary);
        headingLayout->addWidget(label);
    }
    // Only the heading is highlighted. Each activity carries its own mark, so a modified moment
    // does not colour the activities that stayed the same.
    layout->addWidget(changeHighlight(heading, kind));

    const QList<Activity> activities = moment.activities();
    for (qsizetype a : visible.activities)
        layout->addWidget(activityRow(activities[a]));
    // Says how many rows the filter left out of this card. The count stays 0 when all activities
    // are shown, and then there is no line.
    if (visible.hidden > 0) {
        QLabel *hidden =
            plainLabel(L10n::fmt(u"%lld activité(s) inchangée(s) masquée(s)"_s, visible.hidden));
        hidden->setObjectName(u"hidden"_s);
        hidden->setFont(StudioStyle::font(TextStyle::Caption));
        tint(hidden, StudioStyle::tertiary(StudioStyle::appearanceOf(palette())));
        layout->addWidget(hidden);
    }
    return card;
}

// Draws whatever activity it is given; the filtering has been done by visibleMoments(). The tag,
// if there is one, goes above the title, and an empty title leaves no gap.
QWidget *ScenarioSummary::activityRow(const Activity &activity)
{
    const std::optional<ProposalDiff::Kind> kind = kindOf(activity.id());
    if (kind)
        m_drawnKinds.insert(activity.id(), *kind);
    auto *row = new QWidget;
    row->setObjectName(u"activity-"_s + activity.id());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new TypeBadge(activity[u"type"_s], 22), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    if (kind)
        column->addWidget(new ChangeTag(*kind));
    const QString title = activity[u"title"_s];
    if (!title.isEmpty()) {
        QLabel *label = plainLabel(title);
        label->setFont(StudioStyle::font(TextStyle::Headline, QFont::DemiBold));
        column->addWidget(label);
    }
    QLabel *summary = plainLabel(
        L10n::fmt(u"%@ · %@ min"_s, activity[u"description"_s], numberText(activity.duration())));
    summary->setFont(StudioStyle::font(TextStyle::Body, QFont::Medium));
    column->addWidget(summary);
    column->addWidget(plainLabel(activity[u"instructions"_s]));
    const Pedagogy::Lists &lists = Pedagogy::current();
    // The stored values are turned into labels through the lists current at this moment, so a row
    // keeps these texts until the next rebuild.
    const QStringList labels{Pedagogy::label(activity[u"type"_s], lists.type),
                             Pedagogy::label(activity[u"groupMode"_s], lists.groupMode),
                             Pedagogy::label(activity[u"teachingMode"_s], lists.teachingMode),
                             Pedagogy::label(activity[u"evaluationMode"_s], lists.evaluationMode)};
    QLabel *modes = plainLabel(labels.join(u" · "_s));
    modes->setFont(StudioStyle::font(TextStyle::Caption));
    tint(modes, StudioStyle::secondary(StudioStyle::appearanceOf(palette())));
    column->addWidget(modes);
    layout->addLayout(column, 1);
    // For a changed activity the result is the frame, not `row`. The object name set above then
    // sits on the inner widget, one level below what the card's layout holds.
    return changeHighlight(row, kind);
}

} // namespace lumetra
