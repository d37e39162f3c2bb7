/*
 * Builds the assistant panel as a header, a conversation area and a footer around the composer,
 * and keeps them in step with the model, the settings and the account status. The builders create
 * the widgets once; refresh() then rereads the state and sets their texts and visibility. User
 * text takes one path: suggestions and typing fill the shared draft, and submit() sends it with
 * the open scenario. A proposal that comes back is reviewed and applied through the binding.
 * Settings and account changes that bear on readiness pass through the run guard, whose reaction
 * can stop a run, prepare the account or start a creation.
 */
#include "assistant/panel/views/AssistantView.h"

#include "ai/accounts/AISettingsStore.h"
#include "assistant/engine/AssistantDocumentReader.h"
#include "assistant/engine/AssistantReadiness.h"
#include "assistant/panel/AssistantModel.h"
#include "assistant/panel/views/AssistantComposer.h"
#include "assistant/panel/views/AssistantConversation.h"
#include "assistant/panel/views/AssistantHeader.h"
#include "assistant/panel/views/Backing.h"
#include "assistant/panel/views/ChatBubble.h"
#include "assistant/panel/views/ProposalReview.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "model/ProposalDiff.h"
#include "model/UserError.h"
#include "style/FA.h"
#include "style/HoverLift.h"
#include "style/Spinner.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

using AssistantWidgets::label;
using AssistantWidgets::setForeground;
using AssistantWidgets::withAlpha;

namespace {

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
        // Mouse events fall through the label to the button, so a press on the text counts as a
        // click on the whole row.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_label, 1);
        // Comes after the label and the layout exist, because setTitle() uses both.
        setTitle(title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // The visible text lives in the child label; the button's own text and accessible name are
    // kept equal to it, since paintEvent() does not draw them. A new title can wrap differently,
    // so the layout's cached sizes are dropped and the parent layout is told to ask for the height
    // again.
    void setTitle(const QString &title)
    {
        setText(title);
        setAccessibleName(title);
        m_label->setText(title);
        layout()->invalidate();
        updateGeometry();
    }
    // HexArgb keeps the alpha in the style sheet: black at alpha 128 becomes #80000000, where the
    // default name() would give an opaque #000000.
    void setLook(const QString &icon, const QColor &color)
    {
        m_icon->setName(icon);
        m_icon->setColor(color);
        m_label->setStyleSheet(u"color: %1;"_s.arg(color.name(QColor::HexArgb)));
    }
    QLabel *titleLabel() const { return m_label; }

    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    // A minimum width of 40 lets a narrow panel squeeze the row below the width its text would
    // like; the height still comes from the layout.
    QSize minimumSizeHint() const override { return {40, layout()->totalMinimumSize().height()}; }
    bool hasHeightForWidth() const override { return true; }
    // The layout's answer includes the margins. A tinted row 300 wide gives icon, spacing and text
    // 300 - 12 - 12 = 276, then adds 9 + 9 = 18 to their height.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    // QAbstractButton leaves painting to its subclasses. Just the backing is drawn here, as the
    // icon and the label are child widgets that paint themselves. The colour is looked up at each
    // paint, so it follows a palette change.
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

// Returned without a parent: the layout the caller adds it to gives it one, and with it an owner.
QPushButton *plainButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton { border: none; padding: 0; text-align: left; }"_s);
    return button;
}

} // namespace

// m_guard is built from m_services, so m_services has to be declared before it in the class:
// members are initialized in declaration order, not in the order of this list. The guard starts
// from the settings as they stand now and hears of later changes through watchChanges().
AssistantView::AssistantView(AssistantModel &model, ScenarioBinding &binding,
                             AssistantServices services, Options options, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_binding(binding)
    , m_services(services)
    , m_options(std::move(options))
    , m_guard(m_services.accounts, m_services.settings.configuration(),
              m_services.settings.claudeEnabled())
{
    // Supplying a default picker here lets openAttach() call chooseFiles without a test; calling
    // an empty std::function would throw. Cancelling and accepting with no file both give nullopt,
    // so a returned list holds at least one path.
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
    m_header = new AssistantHeader(m_services.settings, m_guard);
    // In creation mode a new conversation restarts the creation at once, provided a model is
    // ready. Otherwise the conversation stays empty, and react() starts the creation when the
    // guard reports readiness. The draft is cleared in both cases.
    connect(m_header, &AssistantHeader::newConversationRequested, this, [this] {
        m_model.newConversation();
        if (m_options.creationMode && ready())
            m_model.beginCreation();
        m_draft.replace(QString(), true);
    });
    connect(m_header, &AssistantHeader::settingsRequested, this, &AssistantView::openSettings);
    layout->addWidget(m_header);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    setForeground(divider,
                  withAlpha(StudioStyle::line(StudioStyle::appearanceOf(palette())), 0.5f));
    layout->addWidget(divider);

    // Must precede the conversation, which takes the empty state and the second documents button
    // as arguments.
    m_empty = buildEmptyState();
    // Under the bubbles of a fresh creation; the empty state holds its own copy.
    auto *documents = documentsSuggestion();
    // suggestion() registers each button it makes. Taking this second copy out leaves
    // m_suggestions with the four buttons of the empty state, so the documents request is not
    // listed twice.
    m_suggestions.removeAll(documents);
    m_documents = documents;
    m_conversation = new AssistantConversation(m_model, m_empty, m_documents);
    layout->addWidget(m_conversation, 1);
    layout->addWidget(buildFooter());

    connect(&m_model, &AssistantModel::messagesChanged, this, &AssistantView::refresh);
    connect(&m_model, &AssistantModel::busyChanged, this, &AssistantView::refresh);
    connect(&m_model, &AssistantModel::errorChanged, this, &AssistantView::refresh);
    connect(&m_model, &AssistantModel::proposalChanged, this, &AssistantView::refresh);
    connect(&m_model, &AssistantModel::attachmentsChanged, this, &AssistantView::refresh);
    // Connected once the widgets exist, because the reactions end in refresh(), which uses the
    // header, conversation and composer without null checks.
    watchChanges();
    // Gives the widgets their first real state: several labels were built with empty text, and
    // rows such as the error and the proposal card have not been hidden yet.
    refresh();
}

AssistantView::~AssistantView() = default;

// Asks the guard with the current configuration on each call instead of caching the answer, so
// submit() sees a change even if no refresh() has run since.
bool AssistantView::ready() const { return m_guard.ready(m_services.settings.configuration()); }

QString AssistantView::modelName() const
{
    return AssistantReadiness::modelName(m_services.settings.configuration(),
                                         m_services.settings.models());
}

// A click puts the prompt in the draft and sends nothing, so the teacher can fill in placeholders
// such as [sujet] first. The optional `then` runs after the draft is filled. An empty icon name
// falls back to the wand.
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
            // The picker opens just when nothing is attached yet. The prompt is already in the
            // draft by then, so cancelling the picker does not lose it.
            if (m_model.attachments().isEmpty())
                openAttach();
        });
}

// Builds both variants side by side, one for a ready model and one for a missing model. refresh()
// shows exactly one of them, so becoming ready needs no rebuilding.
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
    // Not made with suggestion(), as it opens the settings instead of filling the draft and stays
    // out of m_suggestions. Title, icon and colour come from refresh(). The static_cast here and
    // the one in refresh() are valid only while the object created is a SuggestionButton.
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

// Stacks the rows from the error at the top to the privacy line at the bottom. All but the
// composer are optional: refresh() shows or hides them, and a hidden row takes no space in the
// layout.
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
    // Lets the teacher select and copy the error text, for instance to pass it on.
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

    // The composer works on the same m_draft that the suggestions fill and submit() reads, so
    // neither has to copy text in or out of it.
    m_composer = new AssistantComposer(m_draft);
    connect(m_composer, &AssistantComposer::submitRequested, this, &AssistantView::submit);
    connect(m_composer, &AssistantComposer::attachRequested, this, &AssistantView::openAttach);
    connect(m_composer, &AssistantComposer::removeRequested, this,
            [this](const AssistantDocument &document) { m_model.removeAttachment(document); });
    // Dropped URLs become local paths and go to the same attach() as the files from the picker.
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
    // The line is looked up again at the click, so the page opened belongs to the provider chosen
    // at that moment. With no subscription line the click does nothing.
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

QList<ChatBubble *> AssistantView::bubbles() const { return m_conversation->bubbles(); }

// Rebuilds the whole visible state from its sources instead of tracking what changed, so any
// signal can be connected to it and the order of signals does not matter. The configuration is
// read once into a local, which the provider, subscription and privacy lines share.
void AssistantView::refresh()
{
    const bool isReady = ready();
    const bool busy = m_model.busy();
    const bool empty = m_model.messages().isEmpty();
    const AISettingsStore &settings = m_services.settings;
    const AIConfiguration configuration = settings.configuration();
    const AIProvider provider = configuration.resolvedProvider();
    // A profile of nothing but spaces counts as empty, so the hint still invites the teacher to
    // fill it in.
    const bool profileEmpty = settings.teacherProfile().trimmed().isEmpty();

    // The last argument is true once there is a message or an attachment. With no messages and one
    // file, !(true && false) gives true; with neither, !(true && true) gives false.
    m_header->refresh(isReady, modelName(), busy, !(empty && m_model.attachments().isEmpty()));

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

    // The lower documents button belongs to a conversation the assistant opened. With one welcome
    // message it shows while the model is ready and idle; the first teacher entry hides it for the
    // rest of that conversation. With no messages it is hidden too, as the empty state has its
    // own.
    bool teacherSpoke = false;
    for (const ChatEntry &entry : m_model.messages())
        teacherSpoke = teacherSpoke || entry.role == QStringView(ChatEntry::teacher);
    m_documents->setVisible(isReady && !busy && !empty && !teacherSpoke);
    m_conversation->waitingView()->setVisible(busy);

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
    // A running request blocks opening the review, while discarding the proposal stays possible.
    m_preview->setEnabled(!busy);
    m_composer->setBusy(busy);
    m_composer->setReady(isReady);
    m_composer->setAttachments(m_model.attachments());
    // Hidden for an empty conversation, where the empty state already offers a button to choose a
    // model.
    m_connectHint->setVisible(!isReady && !empty);
    const std::optional<AISubscriptionLine> subscription =
        m_services.accounts.subscriptionLine(provider);
    m_subscription->setVisible(isReady && subscription);
    m_subscriptionText->setText(subscription ? subscription->text : QString());
    m_privacy->setVisible(isReady);
    m_privacy->setText(
        AssistantReadiness::panelPrivacyLine(configuration, settings.teacherProfile()));
    // The button exists only while the settings sheet does. In creation mode its text changes as
    // soon as a model becomes ready, with the sheet still open.
    if (m_settingsDone) {
        m_settingsDone->setText(m_options.creationMode && isReady ? L10n::tr(u"Commencer"_s)
                                                                  : L10n::tr(u"Terminé"_s));
    }
    // An open review compares against a proposal the model no longer holds, so it is closed.
    if (m_review && !proposal)
        m_review->close();
}

// The composer's one signal both sends and stops: during a run it cancels. That test comes before
// ready(), so a run can still be stopped after the model has ceased to be ready.
void AssistantView::submit()
{
    if (m_model.busy()) {
        m_model.cancel();
        return;
    }
    if (!ready())
        return;
    // Attachments alone are enough to send; the text is then an empty string.
    if (!m_draft.hasText() && m_model.attachments().isEmpty())
        return;
    const QString text = m_draft.text().trimmed();
    // The draft is emptied only when send() accepts the message, so a refused one stays in the
    // composer for another try.
    if (m_model.send(text, m_binding.scenario(), m_services.settings.configuration()))
        m_draft.replace(QString(), false);
}

// Keeps to one sheet: a second request raises the open one. The Done button is created first
// because the sheet takes it, and refresh() runs before open() so that the button has its text
// when it appears.
void AssistantView::openSettings()
{
    if (m_settingsSheet) {
        m_settingsSheet->raise();
        return;
    }
    m_settingsDone = new QPushButton;
    QDialog *sheet = AssistantWidgets::settingsSheet(this, L10n::tr(u"Réglages de l’assistant"_s),
                                                     m_services.settingsView, m_settingsDone);
    // refresh() tests this pointer before writing to the button, so it must be cleared when the
    // sheet goes.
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
    // One snapshot serves the staleness test, the diff and the dialog, so all three describe the
    // same scenario even if the editor changes it while the review is open.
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
    // A UserError from the picker or from attach() becomes the model's error, which refresh()
    // shows in the footer; other exceptions pass through. A cancelled picker returns before
    // attaching and before the focus request.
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

// Reads the scenario afresh instead of using the review's snapshot, so the model judges the
// proposal against what is open now. The model calls back with the result, and the binding's
// answer to the replacement goes back to it. Without success the review is not closed here and
// onApplied does not run.
void AssistantView::applyProposal()
{
    const bool applied = m_model.apply(
        m_binding.scenario(), [this](const Scenario &result) { return m_binding.replace(result); });
    if (!applied)
        return;
    // The test is needed because refresh() may have closed the review already, if apply() cleared
    // the proposal.
    if (m_review)
        m_review->close();
    if (m_options.onApplied)
        m_options.onApplied();
}

// Changes that can affect readiness or a running request go through the guard and react(). The
// model list and the teacher profile affect just what is displayed, so they go straight to
// refresh(). Using `this` as context ends the connections with the view, as settings and accounts
// are not owned here.
void AssistantView::watchChanges()
{
    AISettingsStore &settings = m_services.settings;
    connect(&settings, &AISettingsStore::configurationChanged, this,
            [this](const AIConfiguration &configuration) {
                react(m_guard.configurationChanged(configuration));
            });
    connect(&settings, &AISettingsStore::claudeEnabledChanged, this, [this](bool enabled) {
        react(m_guard.claudeEnabledChanged(enabled, m_services.settings.configuration()));
    });
    connect(&settings, &AISettingsStore::modelsChanged, this, &AssistantView::refresh);
    connect(&settings, &AISettingsStore::teacherProfileChanged, this, &AssistantView::refresh);
    connect(&settings, &AISettingsStore::subscriptionServicesChanged, this,
            [this] { react(m_guard.readinessMayChange(m_services.settings.configuration())); });
    connect(&m_services.accounts, &AIAccountStatus::changed, this,
            [this] { react(m_guard.accountsChanged(m_services.settings.configuration())); });
}

// The order matters: a run is cancelled before a creation may begin, so the two do not overlap.
// refresh() runs even when no flag is set, because the change behind the reaction can still alter
// a displayed name or line.
void AssistantView::react(const AssistantRunGuard::Reaction &reaction)
{
    if (reaction.stop)
        m_model.cancel();
    if (reaction.prepareAccount)
        m_services.accounts.prepare();
    // Covers the teacher who connects a model after the panel opened without one: the creation
    // starts by itself when the guard reports readiness.
    if (reaction.becameReady && m_options.creationMode) {
        m_model.beginCreation();
        m_draft.requestFocus();
    }
    refresh();
}

// Runs at each show, not just the first. The account is prepared each time the configuration uses
// one, while the creation start below happens at most once per view.
void AssistantView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (AssistantRunGuard::usesAccount(m_services.settings.configuration()))
        m_services.accounts.prepare();
    if (!m_options.creationMode || m_preparedCreation)
        return;
    // Set before the message test, so a panel first shown with an existing conversation also uses
    // up its one automatic start and does not begin a creation when shown again later.
    m_preparedCreation = true;
    if (!m_model.messages().isEmpty())
        return;
    // Deferred: opening a sheet or posting the welcome belongs after the panel is on screen.
    const bool restored =
        m_services.settings.restoreForCreation(m_guard.subscriptionPlanUsable(), m_options.readKey);
    // Three outcomes: nothing restored opens the settings once the event loop runs again; restored
    // and ready begins the creation; restored but not ready does nothing yet and leaves the start
    // to react().
    if (!restored) {
        QTimer::singleShot(0, this, &AssistantView::openSettings);
    } else if (ready()) {
        m_model.beginCreation();
        m_draft.requestFocus();
    }
    // Comes last on all three paths, so the guard receives the configuration as the restore left
    // it, not the one from before.
    m_guard.settle(m_services.settings.configuration());
}

} // namespace lumetra
