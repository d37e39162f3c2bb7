/*
 * Presents a gallery of templates as a dialog, with filters on top, cards on the left and a
 * detailed preview on the right. The search field and the three combo boxes hold the filter; when
 * one changes, refilter copies them into m_filter and calls rebuildCards, which replaces the cards
 * and then the preview. Clicking a card goes through preview to the same rebuild. Either import
 * button ends in use, which hands the scenario to the m_use callback. Cards and buttons refer to
 * templates by id, looked up again in m_entries when needed.
 */
#include "welcome/views/TemplateLibrary.h"

#include "catalogues/SchoolCatalog.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"
#include "welcome/views/InitialFocusReset.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using StudioStyle::css;

// Gives an empty string both when the key is missing and when its value is not a string, so
// callers need only one check.
QString metaText(const Scenario &scenario, const QString &key)
{
    const JSONValue *value = scenario.meta().find(key);
    return value && value->isString() ? *value->string() : QString();
}

// Levels are looked up within the scenario's own school system. If the catalogue is unavailable or
// does not list the level, the stored code itself is shown.
QString levelLabel(const Scenario &scenario)
{
    const QString system = metaText(scenario, u"schoolSystem"_s);
    const QString level = metaText(scenario, u"schoolLevel"_s);
    if (const SchoolCatalog *catalog = SchoolCatalog::shared().value()) {
        for (const SchoolCatalog::Option &option : catalog->levelsOf(system)) {
            if (option.value == level)
                return option.label();
        }
    }
    return level;
}

QString languageLabel(const QString &language)
{
    return language == u"en"_s ? L10n::tr(u"Anglais"_s) : L10n::tr(u"Français"_s);
}

// Shared by the cards and the preview, so both describe a template in the same words.
QString factsLine(const TemplateEntry &entry)
{
    return QStringList{TemplateCatalog::subjectLabel(entry.subject), levelLabel(entry.scenario),
                       TemplateCatalog::durationLabel(entry.scenario.duration()),
                       languageLabel(entry.language())}
        .join(u" · "_s);
}

// The text is not selectable here, so the label leaves mouse events unhandled and a click on it
// reaches the TemplateCard below.
QLabel *label(const QString &text, TextStyle style, QWidget *parent,
              QFont::Weight weight = QFont::Normal, bool secondary = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(StudioStyle::font(style, weight));
    if (secondary)
        WindowAppearance::tint(label, QPalette::WindowText, &StudioStyle::secondary);
    return label;
}

// The width cards are laid out for: the gallery's column in its default size.
constexpr int kCardWidth = 400;

// A card of the gallery; a click anywhere but on its button previews the template.
class TemplateCard : public QFrame
{
public:
    // `entry` is read only while the card is built; what is needed later lives in the two
    // callbacks, so the entry may go away afterwards.
    TemplateCard(const TemplateEntry &entry, bool selected, std::function<void()> preview,
                 std::function<void()> use, QWidget *parent)
        : QFrame(parent)
        , m_preview(std::move(preview))
    {
        setObjectName(u"templateCard"_s);
        setProperty("templateId", entry.id);
        setCursor(Qt::PointingHandCursor);
        // `selected` is fixed for the life of the card. Choosing another template builds new cards
        // instead of restyling the old ones. The chosen card has a 2 px accent border, the others
        // a 1 px line.
        WindowAppearance::follow(this, [this, selected] {
            setStyleSheet(
                u"#templateCard { background: %1; border: %2px solid %3; border-radius: 12px; }"_s
                    .arg(css(StudioStyle::surface(this)))
                    .arg(selected ? 2 : 1)
                    .arg(css(selected ? StudioStyle::accent(this) : StudioStyle::line(this))));
        });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->setSpacing(4);
        auto *top = new QHBoxLayout();
        top->addWidget(label(entry.title(), TextStyle::Headline, this, QFont::DemiBold), 1);
        auto *button = new QPushButton(L10n::tr(u"Importer"_s), this);
        button->setObjectName(u"importCard"_s);
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoDefault(false);
        // The button handles its own mouse events, so a click on it imports without also reaching
        // mouseReleaseEvent and previewing.
        QObject::connect(button, &QPushButton::clicked, this, [use = std::move(use)] { use(); });
        top->addWidget(button, 0, Qt::AlignTop);
        layout->addLayout(top);
        layout->addWidget(label(factsLine(entry), TextStyle::Footnote, this, QFont::Normal, true));
        QString summary = entry.summary();
        // A summary of up to 150 characters is kept whole. A longer one is cut to 147, trimmed and
        // given an ellipsis, so it ends up with 148 at most and never a space before the ellipsis.
        if (summary.size() > 150)
            summary = summary.left(147).trimmed() + u'…';
        layout->addWidget(label(summary, TextStyle::Callout, this));
        setAccessibleName(entry.title());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // A provisional height, used until fitCards knows the real width of the column.
        fitWidth(kCardWidth);
    }

    // A scroll area does not lay out wrapped text by its width: the host gives each card its
    // height for the column's width.
    void fitWidth(int width) { setFixedHeight(layout()->totalHeightForWidth(width)); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must fall inside the card, so pressing and then dragging out cancels the
        // click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_preview();
        // m_preview has rebuilt the gallery by now and this card is already scheduled for
        // deletion; it is still alive here because rebuildCards uses deleteLater.
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_preview;
};

} // namespace

TemplateLibrary::TemplateLibrary(Use use, QWidget *parent)
    : TemplateLibrary(std::move(use), TemplateCatalog::builtIn(), parent)
{
}

// The list is taken by value because it is reordered here. After that, entry and showPreview rely
// on pointers into m_entries.
TemplateLibrary::TemplateLibrary(Use use, QList<TemplateEntry> entries, QWidget *parent)
    : QDialog(parent)
    , m_use(std::move(use))
    , m_entries(std::move(entries))
{
    // Templates in the interface language come first; the catalogue's order is kept otherwise.
    const QString language = L10n::language();
    // With English as the language, the order fr1, en1, fr2, en2 becomes en1, en2, fr1, fr2. A
    // plain std::partition could mix the order within each group.
    std::stable_partition(m_entries.begin(), m_entries.end(),
                          [&](const TemplateEntry &entry) { return entry.language() == language; });
    setWindowTitle(L10n::tr(u"Modèles"_s));
    setObjectName(u"templateLibrary"_s);
    resize(960, 640);
    setMinimumSize(760, 480);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);

    auto *header = new QHBoxLayout();
    header->setSpacing(10);
    auto *title = label(L10n::tr(u"Modèles"_s), TextStyle::Title2, this, QFont::Bold);
    title->setWordWrap(false);
    header->addWidget(title);
    header->addStretch(1);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"templateSearch"_s);
    m_search->setPlaceholderText(L10n::tr(u"Rechercher un modèle"_s));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(220);
    header->addWidget(m_search);
    // The first entry of each box is the "all" choice with empty data; the others carry their
    // code, which refilter reads with currentData and setFilter finds with findData.
    auto combo = [this](const QString &name, const QString &all,
                        const QList<TemplateCatalog::Code> &codes) {
        auto *box = new QComboBox(this);
        box->setObjectName(name);
        box->addItem(all, QString());
        for (const TemplateCatalog::Code &code : codes)
            box->addItem(code.label, code.code);
        return box;
    };
    m_subject = combo(u"subjectFilter"_s, L10n::tr(u"Toutes les disciplines"_s),
                      TemplateCatalog::subjects());
    m_stage = combo(u"stageFilter"_s, L10n::tr(u"Tous les niveaux"_s), TemplateCatalog::stages());
    m_language = combo(u"languageFilter"_s, L10n::tr(u"Toutes les langues"_s),
                       {{u"fr"_s, languageLabel(u"fr"_s)}, {u"en"_s, languageLabel(u"en"_s)}});
    header->addWidget(m_subject);
    header->addWidget(m_stage);
    header->addWidget(m_language);
    layout->addLayout(header);

    auto *body = new QHBoxLayout();
    body->setSpacing(18);
    auto *cardsArea = new QScrollArea(this);
    cardsArea->setWidgetResizable(true);
    cardsArea->setFrameShape(QFrame::NoFrame);
    m_cardHost = new QWidget(cardsArea);
    m_cards = new QVBoxLayout(m_cardHost);
    m_cards->setContentsMargins(0, 0, 6, 0);
    m_cards->setSpacing(10);
    // The host's minimum size follows its cards, so the area scrolls when they do not fit instead
    // of squeezing them.
    m_cards->setSizeConstraint(QLayout::SetMinimumSize);
    // Reports the host's resizes to eventFilter, which gives the cards new heights when the column
    // changes width.
    m_cardHost->installEventFilter(this);
    cardsArea->setWidget(m_cardHost);
    body->addWidget(cardsArea, 5);
    m_previewArea = new QScrollArea(this);
    m_previewArea->setObjectName(u"templatePreview"_s);
    m_previewArea->setWidgetResizable(true);
    m_previewArea->setFrameShape(QFrame::NoFrame);
    body->addWidget(m_previewArea, 6);
    layout->addLayout(body, 1);

    auto *footer = new QHBoxLayout();
    footer->addStretch(1);
    auto *close = new QPushButton(L10n::tr(u"Fermer"_s), this);
    close->setObjectName(u"closeLibrary"_s);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(close);
    layout->addLayout(footer);

    // Reads all four controls each time, so it does not matter which one changed. An unchanged
    // filter returns early and spares a full rebuild.
    auto refilter = [this] {
        TemplateFilter filter;
        filter.search = m_search->text();
        filter.subject = m_subject->currentData().toString();
        filter.stage = m_stage->currentData().toString();
        filter.language = m_language->currentData().toString();
        if (filter == m_filter)
            return;
        m_filter = filter;
        rebuildCards();
    };
    // Connected only after the boxes are filled: the first addItem moves a box's index from -1 to
    // 0 and would otherwise start a rebuild in the middle of the constructor.
    connect(m_search, &QLineEdit::textChanged, this, refilter);
    for (QComboBox *box : {m_subject, m_stage, m_language})
        connect(box, &QComboBox::currentIndexChanged, this, refilter);

    InitialFocusReset::install(this);
    // The first build is called directly, because refilter does nothing as long as the controls
    // match m_filter.
    rebuildCards();
}

// Works through the controls rather than writing m_filter, so what the user sees and what is
// applied stay equal. Each control that changes triggers refilter by itself, so the cards may be
// rebuilt for a partial filter before the final one.
void TemplateLibrary::setFilter(const TemplateFilter &filter)
{
    auto select = [](QComboBox *box, const QString &code) {
        // findData returns -1 for a code the box does not have; the box then falls back to its
        // "all" entry at index 0.
        const int index = box->findData(code);
        box->setCurrentIndex(index < 0 ? 0 : index);
    };
    m_search->setText(filter.search);
    select(m_subject, filter.subject);
    select(m_stage, filter.stage);
    select(m_language, filter.language);
}

QStringList TemplateLibrary::shownIds() const { return m_shown; }

// Returns a pointer into m_entries, valid only while that list is unchanged. An unknown id gives
// null, and with duplicate ids the first entry wins.
const TemplateEntry *TemplateLibrary::entry(const QString &id) const
{
    for (const TemplateEntry &entry : m_entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// Does nothing for an unknown id or without a callback. The dialog is not closed here.
void TemplateLibrary::use(const QString &id)
{
    if (const TemplateEntry *chosen = entry(id); chosen && m_use)
        m_use(chosen->scenario);
}

// The whole gallery is rebuilt, because the highlight belongs to the cards' construction. An id
// that the current filter hides does not stay: rebuildCards replaces it with the first one shown.
void TemplateLibrary::preview(const QString &id)
{
    m_previewed = id;
    rebuildCards();
}

void TemplateLibrary::rebuildCards()
{
    // Later: the click that asked for this may still be running in one of the cards.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so the old card is hidden at once to keep it from
            // showing among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller, and the item does not own its widget; each
        // needs its own deletion. The stretch at the end is an item without a widget.
        delete item;
    }
    m_shown.clear();
    // With a, b and c shown and b previewed, a filter that leaves a and c moves the preview to a.
    // One that leaves nothing clears m_previewed, for which entry then finds no template.
    const QList<TemplateEntry> shown = m_filter.apply(m_entries);
    for (const TemplateEntry &entry : shown)
        m_shown.append(entry.id);
    // The preview follows the filter: it keeps its template while that one is shown.
    if (!m_shown.contains(m_previewed))
        m_previewed = m_shown.isEmpty() ? QString() : m_shown.first();
    for (const TemplateEntry &entry : shown) {
        // `shown` is a local list that ends with this function, so the callbacks capture a copy of
        // the id and not the entry.
        const QString id = entry.id;
        m_cards->addWidget(new TemplateCard(
            entry, id == m_previewed, [this, id] { preview(id); }, [this, id] { use(id); },
            m_cardHost));
    }
    if (shown.isEmpty()) {
        m_empty = label(L10n::tr(u"Aucun modèle ne correspond à votre recherche."_s),
                        TextStyle::Callout, m_cardHost, QFont::Normal, true);
        m_empty->setAlignment(Qt::AlignCenter);
        // The message sits in the same layout as the cards, so the loop at the top of the next
        // rebuild removes it as well.
        m_cards->addWidget(m_empty);
    }
    m_cards->addStretch(1);
    // New cards start at the height for kCardWidth, and replacing them need not resize the host,
    // so the fit cannot be left to eventFilter alone.
    fitCards();
    showPreview(entry(m_previewed));
}

void TemplateLibrary::fitCards()
{
    const QMargins margins = m_cards->contentsMargins();
    // The card width is the host's less the layout's side margins: with 0 on the left and 6 on the
    // right, a host of 420 gives 414.
    const int width = m_cardHost->width() - margins.left() - margins.right();
    // Before the host has a usable width, the cards keep their provisional height.
    if (width <= 0)
        return;
    for (int i = 0; i < m_cards->count(); ++i) {
        // TemplateCard has no Q_OBJECT macro, so qobject_cast would not do here. The cast gives
        // null for the stretch and for the "no match" label, which are skipped.
        if (auto *card = dynamic_cast<TemplateCard *>(m_cards->itemAt(i)->widget()))
            card->fitWidth(width);
    }
}

// The event is only observed and still goes on to the host, whose layout needs it.
bool TemplateLibrary::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cardHost && event->type() == QEvent::Resize)
        fitCards();
    return QDialog::eventFilter(watched, event);
}

// Builds a complete new page each time instead of updating the old one. `shown` is used only
// during this call, and null gives a blank page.
void TemplateLibrary::showPreview(const TemplateEntry *shown)
{
    auto *page = new QWidget();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 0, 8, 8);
    layout->setSpacing(10);
    if (!shown) {
        layout->addStretch(1);
        // The scroll area takes ownership of the page and deletes the one it held before, so page
        // needs no parent and old previews do not pile up.
        m_previewArea->setWidget(page);
        return;
    }
    const Scenario &scenario = shown->scenario;
    auto *top = new QHBoxLayout();
    top->addWidget(label(shown->title(), TextStyle::Title2, page, QFont::Bold), 1);
    auto *import = new QPushButton(L10n::tr(u"Importer ce modèle"_s), page);
    import->setObjectName(u"importPreview"_s);
    // Return in the search field must not import: no button of the sheet is a default one.
    import->setAutoDefault(false);
    // The button may be clicked long after this call, so it keeps the id and lets use look the
    // template up again.
    const QString id = shown->id;
    connect(import, &QPushButton::clicked, this, [this, id] { use(id); });
    top->addWidget(import, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(label(factsLine(*shown), TextStyle::Subheadline, page, QFont::Normal, true));
    layout->addWidget(label(shown->summary(), TextStyle::Body, page));
    if (const QString audience = metaText(scenario, u"personas"_s); !audience.isEmpty())
        layout->addWidget(label(audience, TextStyle::Callout, page, QFont::Normal, true));

    const JSONValue *sliders = scenario.meta().find(u"sliders"_s);
    // The heading appears only if there is at least one outcome to list; a missing value, one that
    // is not an array and an empty array all skip the section.
    if (sliders && sliders->isArray() && !sliders->array()->isEmpty()) {
        layout->addSpacing(4);
        layout->addWidget(label(L10n::tr(u"Acquis d’apprentissage"_s), TextStyle::Headline, page,
                                QFont::DemiBold));
        for (const JSONValue &outcome : *sliders->array()) {
            const JSONObject object = outcome.toObject();
            // Each outcome becomes one bullet of verb and text: "Nommer" and "les formes" give "•
            // Nommer les formes".
            layout->addWidget(label(u"• "_s + object.value(u"verb"_s).toString() + u' ' +
                                        object.value(u"text"_s).toString(),
                                    TextStyle::Callout, page));
        }
    }

    layout->addSpacing(4);
    layout->addWidget(label(L10n::tr(u"Déroulé"_s), TextStyle::Headline, page, QFont::DemiBold));
    // Each moment becomes a bordered box with its title and duration, followed by one row for each
    // of its activities.
    for (const Moment &moment : scenario.moments()) {
        auto *box = new QFrame(page);
        box->setObjectName(u"previewMoment"_s);
        // The lambda captures the pointer `box` and reads the colours from it when it runs, so the
        // style can be worked out again for a different appearance.
        WindowAppearance::follow(box, [box] {
            box->setStyleSheet(u"#previewMoment { background: %1; border: 1px solid %2; "
                               u"border-radius: 10px; }"_s.arg(css(StudioStyle::surface(box)),
                                                               css(StudioStyle::line(box))));
        });
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(14, 10, 14, 10);
        boxLayout->setSpacing(6);
        auto *head = new QHBoxLayout();
        head->addWidget(label(moment[u"title"_s], TextStyle::Subheadline, box, QFont::DemiBold), 1);
        head->addWidget(label(TemplateCatalog::durationLabel(moment.duration()),
                              TextStyle::Footnote, box, QFont::Normal, true));
        boxLayout->addLayout(head);
        for (const Activity &activity : moment.activities()) {
            auto *row = new QHBoxLayout();
            row->setSpacing(8);
            auto *dot = new QLabel(box);
            dot->setFixedSize(9, 9);
            // A radius of 4 px on a 9 px square makes it look like a round dot. Its colour and the
            // label at the end of the row both come from the activity's type.
            dot->setStyleSheet(u"background: %1; border-radius: 4px;"_s.arg(
                css(StudioStyle::color(activity[u"type"_s]))));
            row->addWidget(dot, 0, Qt::AlignVCenter);
            row->addWidget(label(activity[u"title"_s], TextStyle::Callout, box), 1);
            row->addWidget(label(Pedagogy::label(activity[u"type"_s], Pedagogy::current().type) +
                                     u" · "_s + TemplateCatalog::durationLabel(activity.duration()),
                                 TextStyle::Footnote, box, QFont::Normal, true));
            boxLayout->addLayout(row);
        }
        layout->addWidget(box);
    }
    // The page is stretched to fill the viewport; this takes up the spare height, so a short
    // preview stays at the top instead of spreading out.
    layout->addStretch(1);
    // Set last, once the page has its full layout: QScrollArea expects the layout to be in place
    // before it receives the widget.
    m_previewArea->setWidget(page);
}

} // namespace lumetra
