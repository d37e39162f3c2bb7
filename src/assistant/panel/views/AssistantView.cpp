#include "assistant/panel/views/AssistantView.h"

#include "ai/accounts/AISettingsStore.h"
#include "assistant/engine/AssistantDocumentReader.h"
#include "assistant/panel/AssistantModel.h"
#include "assistant/panel/views/AssistantComposer.h"
#include "assistant/panel/views/Backing.h"
#include "assistant/panel/views/ChatBubble.h"
#include "assistant/panel/views/ProposalReview.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "model/ProposalDiff.h"
#include "model/UserError.h"
#include "style/FA.h"
#include "style/HoverLift.h"
#include "style/IconButton.h"
#include "style/Spinner.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

using AssistantWidgets::label;
using AssistantWidgets::setForeground;
using AssistantWidgets::withAlpha;

namespace {

// The panel's badge: the wand on an accent gradient.
class Badge : public QWidget
{
public:
    Badge() { setFixedSize(30, 30); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, accent);
        gradient.setColorAt(1, withAlpha(accent, 0.7f));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
        const QImage icon = FA::render(u"wand"_s, 14, Qt::white, devicePixelRatioF());
        const QSizeF size = QSizeF(icon.size()) / icon.devicePixelRatio();
        painter.drawImage(
            QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
            icon);
    }
};

// A flat, full-width button on a faint rounded tint: one ready-made request.
class SuggestionButton : public QAbstractButton
{
public:
    // `tinted` draws the rounded backing of a suggestion; without it the button is a plain link.
    SuggestionButton(const QString &title, const QString &icon, bool tinted = true)
        : m_tinted(tinted)
    {
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(tinted ? QMargins(12, 9, 12, 9) : QMargins());
        m_icon = new FA(icon, 11);
        m_icon->setColor(palette().color(QPalette::Highlight));
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
        m_label = label({});
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_label, 1);
        setTitle(title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    void setTitle(const QString &title)
    {
        setText(title);
        setAccessibleName(title);
        m_label->setText(title);
        layout()->invalidate();
        updateGeometry();
    }
    void setLook(const QString &icon, const QColor &color)
    {
        m_icon->setName(icon);
        m_icon->setColor(color);
        m_label->setStyleSheet(u"color: %1;"_s.arg(color.name(QColor::HexArgb)));
    }
    QLabel *titleLabel() const { return m_label; }

    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return {40, layout()->totalMinimumSize().height()}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_tinted)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            withAlpha(StudioStyle::primary(StudioStyle::appearanceOf(palette())), 0.05f));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    bool m_tinted = true;
    FA *m_icon = nullptr;
    QLabel *m_label = nullptr;
};

QPushButton *plainButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton { border: none; padding: 0; text-align: left; }"_s);
    return button;
}

QString effortName(AIEffort effort)
{
    if (effort == AIEffort::low)
        return L10n::tr(u"réduit"_s);
    if (effort == AIEffort::medium)
        return L10n::tr(u"moyen"_s);
    return L10n::tr(u"élevé"_s);
}

} // namespace

AssistantView::AssistantView(AssistantModel &model, ScenarioBinding &binding,
                             AssistantServices services, Options options, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_binding(binding)
    , m_services(services)
    , m_options(std::move(options))
{
    if (!m_options.chooseFiles) {
        m_options.chooseFiles = [](QWidget *parent) -> std::optional<QStringList> {
            QFileDialog dialog(parent, L10n::tr(u"Ajouter des fichiers"_s));
            dialog.setFileMode(QFileDialog::ExistingFiles);
            dialog.setMimeTypeFilters(AssistantDocumentReader::contentTypes());
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return dialog.selectedFiles();
        };
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    setForeground(divider,
                  withAlpha(StudioStyle::line(StudioStyle::appearanceOf(palette())), 0.5f));
    layout->addWidget(divider);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown: a bar that came and went would change the width the bubbles wrap to.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget;
    m_conversation = new QVBoxLayout(content);
    m_conversation->setContentsMargins(16, 16, 16, 16);
    m_conversation->setSpacing(12);
    m_empty = buildEmptyState();
    m_conversation->addWidget(m_empty);
    // Under the bubbles of a fresh creation; the empty state holds its own copy.
    auto *documents = documentsSuggestion();
    m_suggestions.removeAll(documents);
    m_documents = documents;
    m_conversation->addWidget(m_documents);

    m_waiting = new QWidget;
    m_waiting->setObjectName(QString::fromUtf16(waitingID));
    auto *waiting = new QVBoxLayout(m_waiting);
    waiting->setContentsMargins(4, 0, 0, 0);
    waiting->setSpacing(6);
    m_waitingSpinnerRow = new QWidget;
    auto *spinnerRow = new QHBoxLayout(m_waitingSpinnerRow);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->setSpacing(8);
    spinnerRow->addWidget(new Spinner);
    auto *preparing = label(L10n::tr(u"Préparation de la réponse…"_s));
    setForeground(preparing, StudioStyle::secondary(StudioStyle::appearanceOf(palette())));
    spinnerRow->addWidget(preparing, 1);
    waiting->addWidget(m_waitingSpinnerRow);
    m_waitingLine = label({});
    setForeground(m_waitingLine, StudioStyle::secondary(StudioStyle::appearanceOf(palette())));
    waiting->addWidget(m_waitingLine);
    m_waitingRows = new QVBoxLayout;
    m_waitingRows->setSpacing(6);
    waiting->addLayout(m_waitingRows);
    m_conversation->addWidget(m_waiting);
    m_conversation->addStretch();
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(buildFooter());

    connect(&m_model, &AssistantModel::messagesChanged, this, [this] {
        syncBubbles();
        refresh();
    });
    connect(&m_model, &AssistantModel::busyChanged, this, &AssistantView::refresh);
    connect(&m_model, &AssistantModel::errorChanged, this, &AssistantView::refresh);
    connect(&m_model, &AssistantModel::proposalChanged, this, &AssistantView::refresh);
    connect(&m_model, &AssistantModel::attachmentsChanged, this, &AssistantView::refresh);
    connect(&m_model, &AssistantModel::progressChanged, this, &AssistantView::refreshWaiting);
    watchChanges();
    m_lastConfiguration = m_services.settings.configuration();
    m_lastSigningIn = m_services.accounts.facts().chatGPTSigningIn;
    m_lastAccount = m_services.accounts.selectedAccount(AIProvider::chatgpt);
    m_lastClaudeEnabled = m_services.settings.claudeEnabled();
    m_lastReady = ready();
    syncBubbles();
    refresh();
    refreshWaiting();
}

AssistantView::~AssistantView() = default;

bool AssistantView::ready() const
{
    return AssistantReadiness::ready(m_services.settings.configuration(),
                                     m_services.accounts.facts());
}

QString AssistantView::modelName() const
{
    return AssistantReadiness::modelName(m_services.settings.configuration(),
                                         m_services.settings.models());
}

QWidget *AssistantView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    row->addWidget(new Badge);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(label(u"Assistant"_s, TextStyle::Headline, QFont::DemiBold));
    m_menuButton = new QToolButton;
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setFont(StudioStyle::font(TextStyle::Caption));
    m_menuButton->setStyleSheet(
        u"QToolButton { border: none; padding: 0 14px 0 0; } QToolButton::menu-indicator { "
        u"subcontrol-position: right center; }"_s);
    m_menu = new QMenu(m_menuButton);
    m_menuButton->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &AssistantView::fillModelMenu);
    titles->addWidget(m_menuButton, 0, Qt::AlignLeft);
    row->addLayout(titles);
    row->addStretch();
    m_newConversation = new IconButton(L10n::tr(u"Nouvelle conversation"_s), u"plus"_s, 13, [this] {
        m_model.newConversation();
        if (m_options.creationMode && ready())
            m_model.beginCreation();
        m_draft.replace(QString(), true);
    });
    row->addWidget(m_newConversation);
    m_settingsButton = new IconButton(L10n::tr(u"Réglages de l’assistant"_s), u"settings"_s, 13,
                                      [this] { openSettings(); });
    row->addWidget(m_settingsButton);
    return header;
}

void AssistantView::fillModelMenu()
{
    m_menu->clear();
    AISettingsStore &settings = m_services.settings;
    const AIConfiguration configuration = settings.configuration();
    const AIProvider provider = configuration.resolvedProvider();
    for (const AIModel &model : settings.models()) {
        const QString title = model.name ? *model.name : model.id;
        QAction *action = m_menu->addAction(title);
        if (model.id == configuration.model)
            action->setIcon(FA::icon(u"checkmark"_s));
        const QString id = model.id;
        connect(action, &QAction::triggered, this,
                [this, id] { m_services.settings.selectModel(id); });
    }
    if (ready() && provider.supportsEffort()) {
        m_menu->addSeparator();
        QMenu *effort = m_menu->addMenu(
            L10n::fmt(u"Effort de réflexion : %@"_s, effortName(configuration.effort)));
        auto *group = new QActionGroup(effort);
        const std::pair<AIEffort, QString> options[] = {
            {AIEffort::low, L10n::tr(u"Réduit (plus rapide)"_s)},
            {AIEffort::medium, L10n::tr(u"Moyen"_s)},
            {AIEffort::high, L10n::tr(u"Élevé (plus lent)"_s)},
        };
        for (const auto &[value, title] : options) {
            QAction *action = effort->addAction(title);
            action->setCheckable(true);
            action->setChecked(value == configuration.effort);
            group->addAction(action);
            const AIEffort chosen = value;
            connect(action, &QAction::triggered, this,
                    [this, chosen] { m_services.settings.selectEffort(chosen); });
        }
    }
    QList<AIConfiguration> others;
    for (const AIConfiguration &saved : settings.savedConfigurations()) {
        if (saved.resolvedProvider() != provider)
            others.append(saved);
    }
    if (!others.isEmpty()) {
        m_menu->addSeparator();
        for (const AIConfiguration &other : others) {
            const AIProvider otherProvider = other.resolvedProvider();
            QAction *action =
                m_menu->addAction(L10n::fmt(u"%@ · %@"_s, otherProvider.label(), other.model));
            connect(action, &QAction::triggered, this,
                    [this, otherProvider] { m_services.settings.selectProvider(otherProvider); });
        }
    }
    if (!settings.models().isEmpty())
        m_menu->addSeparator();
    connect(m_menu->addAction(L10n::tr(u"Choisir un service…"_s)), &QAction::triggered, this,
            &AssistantView::openSettings);
}

QAbstractButton *AssistantView::suggestion(const QString &title, const QString &prompt,
                                           const QString &icon, std::function<void()> then)
{
    auto *button = new SuggestionButton(title, icon.isEmpty() ? u"wand"_s : icon);
    HoverLift::apply(button);
    connect(button, &QAbstractButton::clicked, this, [this, prompt, then = std::move(then)] {
        m_draft.replace(prompt, true);
        if (then)
            then();
    });
    m_suggestions.append(button);
    return button;
}

QAbstractButton *AssistantView::documentsSuggestion()
{
    return suggestion(
        L10n::tr(u"Crée un scénario pédagogique complet à partir de mes documents"_s),
        L10n::tr(u"Crée un scénario pédagogique complet à partir de mes documents : public, "
                 u"acquis d’apprentissage, moments, activités, durées et évaluations. Pose-moi "
                 u"d’abord les questions indispensables auxquelles mes documents ne répondent "
                 u"pas."_s),
        u"doc.text"_s, [this] {
            if (m_model.attachments().isEmpty())
                openAttach();
        });
}

QWidget *AssistantView::buildEmptyState()
{
    const Appearance appearance = StudioStyle::appearanceOf(palette());
    auto *empty = new QWidget;
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    m_emptyReady = new QWidget;
    auto *readyColumn = new QVBoxLayout(m_emptyReady);
    readyColumn->setContentsMargins(0, 0, 0, 0);
    readyColumn->setSpacing(14);
    readyColumn->addWidget(
        label(L10n::tr(u"Construisons votre scénario."_s), TextStyle::Title2, QFont::DemiBold));
    auto *intro = label(L10n::tr(u"Décrivez le public, les objectifs et le temps disponible. Vous "
                                 u"pouvez aussi demander une adaptation du scénario ouvert."_s));
    setForeground(intro, StudioStyle::secondary(appearance));
    readyColumn->addWidget(intro);
    auto *list = new QVBoxLayout;
    list->setSpacing(8);
    list->addWidget(documentsSuggestion());
    list->addWidget(suggestion(
        L10n::tr(u"Construire une séance de 55 minutes"_s),
        L10n::tr(u"Construis un scénario de 55 minutes pour des élèves de 6e sur [sujet]. Ils "
                 u"devront être capables de [objectif]. Prévois une évaluation formative."_s),
        {}));
    list->addWidget(suggestion(L10n::tr(u"Ajouter une évaluation formative"_s),
                               L10n::tr(u"Ajoute une évaluation formative courte à la fin de "
                                        u"chaque moment du scénario ouvert."_s),
                               {}));
    list->addWidget(suggestion(L10n::tr(u"Clarifier les consignes"_s),
                               L10n::tr(u"Reformule les consignes pour les élèves afin qu’elles "
                                        u"soient plus claires et plus courtes."_s),
                               {}));
    readyColumn->addLayout(list);
    m_profileHint = new SuggestionButton({}, u"person.text.rectangle"_s, false);
    static_cast<SuggestionButton *>(m_profileHint)
        ->titleLabel()
        ->setFont(StudioStyle::font(TextStyle::Callout));
    connect(m_profileHint, &QAbstractButton::clicked, this, &AssistantView::openSettings);
    readyColumn->addWidget(m_profileHint);
    column->addWidget(m_emptyReady);

    m_emptyNotReady = new QWidget;
    auto *notReady = new QVBoxLayout(m_emptyNotReady);
    notReady->setContentsMargins(0, 0, 0, 0);
    notReady->setSpacing(14);
    notReady->addWidget(
        label(L10n::tr(u"Choisissez votre assistant."_s), TextStyle::Title2, QFont::DemiBold));
    m_notReadySubtitle = label({});
    setForeground(m_notReadySubtitle, StudioStyle::secondary(appearance));
    notReady->addWidget(m_notReadySubtitle);
    m_connecting = new QWidget;
    auto *connecting = new QHBoxLayout(m_connecting);
    connecting->setContentsMargins(0, 0, 0, 0);
    connecting->setSpacing(8);
    connecting->addWidget(new Spinner(12));
    auto *connectingText = label(L10n::tr(u"Connexion au service…"_s), TextStyle::Callout);
    setForeground(connectingText, StudioStyle::secondary(appearance));
    connecting->addWidget(connectingText, 1);
    notReady->addWidget(m_connecting);
    auto *choose = new QPushButton(L10n::tr(u"Choisir un modèle"_s));
    studioButtons(choose, true);
    connect(choose, &QPushButton::clicked, this, &AssistantView::openSettings);
    notReady->addWidget(choose, 0, Qt::AlignLeft);
    column->addWidget(m_emptyNotReady);
    return empty;
}

QWidget *AssistantView::buildFooter()
{
    auto *footer = new QWidget;
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    m_errorRow = new QWidget;
    auto *error = new QVBoxLayout(m_errorRow);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(4);
    auto *errorLine = new QHBoxLayout;
    errorLine->setSpacing(6);
    auto *warning = new FA(u"exclamationmark.triangle.fill"_s, 12);
    warning->setColor(QColor(0xff, 0x3b, 0x30));
    errorLine->addWidget(warning, 0, Qt::AlignTop);
    m_errorLabel = label({}, TextStyle::Callout);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setForeground(m_errorLabel, QColor(0xff, 0x3b, 0x30));
    errorLine->addWidget(m_errorLabel, 1);
    error->addLayout(errorLine);
    auto *errorSettings = new QPushButton(L10n::tr(u"Réglages de l’assistant"_s));
    errorSettings->setFont(StudioStyle::font(TextStyle::Callout));
    connect(errorSettings, &QPushButton::clicked, this, &AssistantView::openSettings);
    error->addWidget(errorSettings, 0, Qt::AlignLeft);
    column->addWidget(m_errorRow);

    // The green card of a pending proposal.
    m_proposalCard = new Backing([] { return QColor(0x34, 0xc7, 0x59, 26); }, 14);
    auto *card = new QVBoxLayout(m_proposalCard);
    card->setContentsMargins(12, 12, 12, 12);
    card->setSpacing(10);
    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    auto *check = new FA(u"checkmark.circle.fill"_s, 12);
    check->setColor(QColor(0x28, 0xa7, 0x45));
    status->addWidget(check, 0, Qt::AlignTop);
    m_proposalLabel = label({}, TextStyle::Callout, QFont::Medium);
    setForeground(m_proposalLabel, QColor(0x28, 0xa7, 0x45));
    status->addWidget(m_proposalLabel, 1);
    card->addLayout(status);
    auto *buttons = new QHBoxLayout;
    m_preview = new QPushButton(L10n::tr(u"Aperçu"_s));
    studioButtons(m_preview, true);
    connect(m_preview, &QPushButton::clicked, this, &AssistantView::openReview);
    buttons->addWidget(m_preview);
    m_discard = new QPushButton(L10n::tr(u"Écarter"_s));
    studioButtons(m_discard, false);
    connect(m_discard, &QPushButton::clicked, this, [this] { m_model.discard(); });
    buttons->addWidget(m_discard);
    buttons->addStretch();
    card->addLayout(buttons);
    column->addWidget(m_proposalCard);

    m_composer = new AssistantComposer(m_draft);
    connect(m_composer, &AssistantComposer::submitRequested, this, &AssistantView::submit);
    connect(m_composer, &AssistantComposer::attachRequested, this, &AssistantView::openAttach);
    connect(m_composer, &AssistantComposer::removeRequested, this,
            [this](const AssistantDocument &document) { m_model.removeAttachment(document); });
    connect(m_composer, &AssistantComposer::filesDropped, this, [this](const QList<QUrl> &files) {
        QStringList paths;
        for (const QUrl &url : files)
            paths.append(url.toLocalFile());
        (void)m_model.attach(paths);
    });
    column->addWidget(m_composer);

    m_connectHint = plainButton(L10n::tr(u"Connecter un modèle pour envoyer votre demande"_s));
    m_connectHint->setFont(StudioStyle::font(TextStyle::Caption));
    setForeground(m_connectHint, palette().color(QPalette::Highlight));
    m_connectHint->setContentsMargins(6, 0, 6, 0);
    connect(m_connectHint, &QPushButton::clicked, this, &AssistantView::openSettings);
    column->addWidget(m_connectHint);

    m_subscription = new QWidget;
    auto *subscription = new QHBoxLayout(m_subscription);
    subscription->setContentsMargins(6, 0, 6, 0);
    m_subscriptionText = label({}, TextStyle::Caption);
    setForeground(m_subscriptionText, StudioStyle::secondary(StudioStyle::appearanceOf(palette())));
    subscription->addWidget(m_subscriptionText);
    subscription->addStretch();
    auto *usage = plainButton(L10n::tr(u"Gérer l’utilisation"_s));
    usage->setFont(StudioStyle::font(TextStyle::Caption));
    setForeground(usage, palette().color(QPalette::Highlight));
    connect(usage, &QPushButton::clicked, this, [this] {
        const AIProvider provider = m_services.settings.configuration().resolvedProvider();
        if (const std::optional<AISubscriptionLine> line =
                m_services.accounts.subscriptionLine(provider))
            QDesktopServices::openUrl(line->usagePage);
    });
    subscription->addWidget(usage);
    column->addWidget(m_subscription);

    m_privacy = label({}, TextStyle::Caption);
    m_privacy->setContentsMargins(6, 0, 6, 0);
    setForeground(m_privacy, StudioStyle::tertiary(StudioStyle::appearanceOf(palette())));
    column->addWidget(m_privacy);
    return footer;
}

QList<ChatBubble *> AssistantView::bubbles() const
{
    QList<ChatBubble *> list;
    for (const ChatEntry &entry : m_model.messages()) {
        if (ChatBubble *bubble = m_bubbles.value(entry.id))
            list.append(bubble);
    }
    return list;
}

void AssistantView::syncBubbles()
{
    // Bubbles are kept by entry id, so a shown-whole text stays so while its line stays.
    QHash<QUuid, ChatBubble *> kept;
    int position = m_conversation->indexOf(m_empty) + 1;
    for (const ChatEntry &entry : m_model.messages()) {
        ChatBubble *bubble = m_bubbles.take(entry.id);
        if (!bubble)
            bubble = new ChatBubble(entry);
        m_conversation->insertWidget(position++, bubble);
        kept.insert(entry.id, bubble);
    }
    for (ChatBubble *gone : std::as_const(m_bubbles))
        delete gone;
    m_bubbles = kept;
    const qsizetype count = m_model.messages().size();
    if (count != m_lastMessageCount && count > 0)
        scrollToBottom();
    m_lastMessageCount = count;
}

void AssistantView::refreshWaiting()
{
    const AssistantProgress &progress = m_model.progress();
    const bool drafting = !progress.moments.isEmpty();
    m_waitingSpinnerRow->setVisible(!drafting);
    m_waitingLine->setVisible(drafting);
    while (QLayoutItem *item = m_waitingRows->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    if (drafting) {
        m_waitingLine->setText(L10n::fmt(u"Plan établi. Rédaction des moments en parallèle : %lld "
                                         u"sur %lld"_s,
                                         progress.finished.size(), progress.moments.size()));
        const Appearance appearance = StudioStyle::appearanceOf(palette());
        for (int i = 0; i < progress.moments.size(); ++i) {
            auto *row = new QWidget;
            row->setObjectName(u"moment-%1"_s.arg(i));
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            const bool finished = progress.finished.contains(i);
            QWidget *mark = nullptr;
            if (finished) {
                auto *fa = new FA(u"checkmark.circle.fill"_s, 12);
                fa->setColor(QColor(0x28, 0xa7, 0x45));
                fa->setObjectName(u"finished"_s);
                mark = fa;
            } else {
                mark = new Spinner(12);
            }
            mark->setFixedWidth(16);
            layout->addWidget(mark);
            auto *title = new QLabel;
            title->setTextFormat(Qt::PlainText);
            title->setFont(StudioStyle::font(TextStyle::Callout));
            title->setText(progress.moments[i]);
            title->setMinimumWidth(1);
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            setForeground(title, finished ? StudioStyle::primary(appearance)
                                          : StudioStyle::secondary(appearance));
            layout->addWidget(title, 1);
            m_waitingRows->addWidget(row);
        }
    }
    m_waiting->setAccessibleName(drafting ? m_waitingLine->text()
                                          : L10n::tr(u"Préparation de la réponse…"_s));
    if (progress.moments != m_lastProgressMoments && drafting)
        scrollToBottom();
    m_lastProgressMoments = progress.moments;
}

void AssistantView::scrollToBottom()
{
    // Eased like a critically damped spring of 0.5 s, towards the bottom as it stands at each
    // step: rows still being laid out when the movement starts move the bottom meanwhile.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    if (m_scrolling)
        m_scrolling->stop();
    auto *animation = new QVariantAnimation(bar);
    m_scrolling = animation;
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const int from = bar->value();
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar, from](const QVariant &t) {
        bar->setValue(from + int(std::lround((bar->maximum() - from) * t.toDouble())));
    });
    connect(animation, &QVariantAnimation::finished, bar, [bar] { bar->setValue(bar->maximum()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AssistantView::refresh()
{
    const bool isReady = ready();
    const bool busy = m_model.busy();
    const bool empty = m_model.messages().isEmpty();
    const AISettingsStore &settings = m_services.settings;
    const AIConfiguration configuration = settings.configuration();
    const AIProvider provider = configuration.resolvedProvider();
    const bool profileEmpty = settings.teacherProfile().trimmed().isEmpty();

    m_menuButton->setText(isReady ? provider.label() + u" · "_s + modelName()
                                  : L10n::tr(u"Choisir un modèle…"_s));
    m_menuButton->setEnabled(!busy);
    m_newConversation->setEnabled(!busy && !(empty && m_model.attachments().isEmpty()));

    m_empty->setVisible(empty);
    m_emptyReady->setVisible(isReady);
    m_emptyNotReady->setVisible(!isReady);
    m_notReadySubtitle->setText(
        m_options.creationMode
            ? L10n::tr(u"Connectez le service de votre choix pour créer votre scénario."_s)
            : L10n::tr(u"Utilisez un modèle sur votre ordinateur ou connectez un service en "
                       u"ligne."_s));
    m_connecting->setVisible(m_services.accounts.busy());
    auto *hint = static_cast<SuggestionButton *>(m_profileHint);
    hint->setTitle(profileEmpty ? L10n::tr(u"Enregistrer mon contexte d’enseignement (matière, "
                                           u"niveau, système scolaire…)"_s)
                                : L10n::tr(u"Contexte d’enseignement enregistré · Modifier"_s));
    hint->setLook(profileEmpty ? u"person.text.rectangle"_s : u"checkmark.circle"_s,
                  profileEmpty ? palette().color(QPalette::Highlight)
                               : StudioStyle::secondary(StudioStyle::appearanceOf(palette())));

    bool teacherSpoke = false;
    for (const ChatEntry &entry : m_model.messages())
        teacherSpoke = teacherSpoke || entry.role == QStringView(ChatEntry::teacher);
    m_documents->setVisible(isReady && !busy && !empty && !teacherSpoke);
    m_waiting->setVisible(busy);

    const std::optional<QString> &error = m_model.error();
    m_errorRow->setVisible(error.has_value());
    m_errorLabel->setText(error.value_or(QString()));
    const std::optional<Scenario> &proposal = m_model.proposal();
    m_proposalCard->setVisible(proposal.has_value());
    if (proposal) {
        const QString name = proposal->name();
        m_proposalLabel->setText(L10n::fmt(u"Proposition prête : %@"_s,
                                           name.isEmpty() ? L10n::tr(u"sans titre"_s) : name));
    }
    m_preview->setEnabled(!busy);
    m_composer->setBusy(busy);
    m_composer->setReady(isReady);
    m_composer->setAttachments(m_model.attachments());
    m_connectHint->setVisible(!isReady && !empty);
    const std::optional<AISubscriptionLine> subscription =
        m_services.accounts.subscriptionLine(provider);
    m_subscription->setVisible(isReady && subscription);
    m_subscriptionText->setText(subscription ? subscription->text : QString());
    m_privacy->setVisible(isReady);
    m_privacy->setText(
        AssistantReadiness::panelPrivacyLine(configuration, settings.teacherProfile()));
    if (m_settingsDone) {
        m_settingsDone->setText(m_options.creationMode && isReady ? L10n::tr(u"Commencer"_s)
                                                                  : L10n::tr(u"Terminé"_s));
    }
    if (m_review && !proposal)
        m_review->close();
}

void AssistantView::submit()
{
    if (m_model.busy()) {
        m_model.cancel();
        return;
    }
    if (!ready())
        return;
    if (!m_draft.hasText() && m_model.attachments().isEmpty())
        return;
    const QString text = m_draft.text().trimmed();
    if (m_model.send(text, m_binding.scenario(), m_services.settings.configuration()))
        m_draft.replace(QString(), false);
}

void AssistantView::openSettings()
{
    if (m_settingsSheet) {
        m_settingsSheet->raise();
        return;
    }
    m_settingsDone = new QPushButton;
    QDialog *sheet = AssistantWidgets::settingsSheet(this, L10n::tr(u"Réglages de l’assistant"_s),
                                                     m_services.settingsView, m_settingsDone);
    connect(sheet, &QObject::destroyed, this, [this] { m_settingsDone = nullptr; });
    m_settingsSheet = sheet;
    refresh();
    sheet->open();
}

void AssistantView::openReview()
{
    const std::optional<Scenario> &proposal = m_model.proposal();
    if (!proposal)
        return;
    if (m_review)
        m_review->close();
    const Scenario current = m_binding.scenario();
    auto *review = new ProposalReview(
        current, *proposal, m_model.isStale(current), ProposalDiff(current, *proposal),
        [this] { applyProposal(); }, this);
    review->setAttribute(Qt::WA_DeleteOnClose);
    m_review = review;
    review->open();
}

void AssistantView::openAttach()
{
    try {
        const std::optional<QStringList> files = m_options.chooseFiles(this);
        if (!files)
            return;
        (void)m_model.attach(*files);
        m_draft.requestFocus();
    } catch (const UserError &error) {
        m_model.setError(error.message());
    }
}

void AssistantView::applyProposal()
{
    const bool applied = m_model.apply(
        m_binding.scenario(), [this](const Scenario &result) { return m_binding.replace(result); });
    if (!applied)
        return;
    if (m_review)
        m_review->close();
    if (m_options.onApplied)
        m_options.onApplied();
}

void AssistantView::watchChanges()
{
    AISettingsStore &settings = m_services.settings;
    auto readyMayChange = [this] {
        const bool now = ready();
        if (now != m_lastReady) {
            m_lastReady = now;
            if (now && m_options.creationMode) {
                m_model.beginCreation();
                m_draft.requestFocus();
            }
            if (!now && m_services.settings.configuration().resolvedProvider().usesACP())
                m_model.cancel();
        }
        refresh();
    };
    connect(&settings, &AISettingsStore::configurationChanged, this,
            [this, readyMayChange](const AIConfiguration &configuration) {
                const bool providerChanged =
                    configuration.resolvedProvider() != m_lastConfiguration.resolvedProvider();
                if (configuration != m_lastConfiguration)
                    m_model.cancel();
                m_lastConfiguration = configuration;
                if (providerChanged)
                    prepareAccount();
                readyMayChange();
            });
    connect(&settings, &AISettingsStore::claudeEnabledChanged, this,
            [this, readyMayChange](bool enabled) {
                if (m_lastClaudeEnabled && !enabled &&
                    m_services.settings.configuration().resolvedProvider() == AIProvider::claude)
                    m_model.cancel();
                m_lastClaudeEnabled = enabled;
                readyMayChange();
            });
    connect(&settings, &AISettingsStore::modelsChanged, this, &AssistantView::refresh);
    connect(&settings, &AISettingsStore::teacherProfileChanged, this, &AssistantView::refresh);
    connect(&settings, &AISettingsStore::subscriptionServicesChanged, this, readyMayChange);
    connect(&m_services.accounts, &AIAccountStatus::changed, this, [this, readyMayChange] {
        const bool onChatGPT =
            m_services.settings.configuration().resolvedProvider() == AIProvider::chatgpt;
        const bool signingIn = m_services.accounts.facts().chatGPTSigningIn;
        if (onChatGPT && signingIn && !m_lastSigningIn)
            m_model.cancel();
        const std::optional<AIAccountInfo> account =
            m_services.accounts.selectedAccount(AIProvider::chatgpt);
        if (onChatGPT && account != m_lastAccount) {
            const bool sameConnected =
                account && m_lastAccount && account->id == m_lastAccount->id && account->connected;
            if (!sameConnected)
                m_model.cancel();
        }
        m_lastSigningIn = signingIn;
        m_lastAccount = account;
        readyMayChange();
    });
}

void AssistantView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    prepareAccount();
    if (!m_options.creationMode || m_preparedCreation)
        return;
    m_preparedCreation = true;
    if (!m_model.messages().isEmpty())
        return;
    const bool chatGPTAvailable = m_services.accounts.facts().chatGPTCanUsePlan.value_or(false);
    // Deferred: opening a sheet or posting the welcome belongs after the panel is on screen.
    const bool restored =
        m_services.settings.restoreForCreation(chatGPTAvailable, m_options.readKey);
    if (!restored) {
        QTimer::singleShot(0, this, &AssistantView::openSettings);
    } else if (ready()) {
        m_model.beginCreation();
        m_draft.requestFocus();
    }
    m_lastReady = ready();
}

void AssistantView::prepareAccount()
{
    if (m_services.settings.configuration().resolvedProvider().isAccountConnection())
        m_services.accounts.prepare();
}

} // namespace lumetra
