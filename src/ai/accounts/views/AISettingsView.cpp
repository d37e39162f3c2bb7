/*
 * Builds the assistant settings screen once, in the constructor, and from then on redraws it
 * through refresh(), which works out texts, visibility and enabled states from the store, the
 * setup model, the account connections and a few view flags. Edits travel the other way: widget
 * signals call the store or the setup model, and their change signals lead back to refresh().
 * Account providers are handled by the account connections and their own panel, the others by the
 * setup model, and prepare() cancels one side before starting the other. m_watchedKey remembers
 * the last connection key, so that only a real change of connection starts a new preparation.
 * Showing the view starts that work and hiding it cancels it.
 */
#include "ai/accounts/views/AISettingsView.h"

#include "ai/accounts/AIAccountConnections.h"
#include "ai/accounts/AISettingsStore.h"
#include "ai/accounts/AISetupModel.h"
#include "ai/accounts/views/AIAccountSettingsPanel.h"
#include "ai/accounts/views/AIStatusLine.h"
#include "ai/accounts/views/ConnectionRows.h"
#include "ai/accounts/views/TeacherProfileSection.h"
#include "ai/clients/ClaudeCodeClient.h"
#include "ai/clients/SubscriptionCLIClient.h"
#include "model/L10n.h"
#include "model/UserError.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 640;

QLabel *linkLabel(QWidget *parent)
{
    // Rich text is what makes the anchor written by setLink() clickable, and Qt then opens the
    // address itself, without a linkActivated handler.
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    label->setFont(StudioStyle::font(TextStyle::Callout));
    return label;
}

void setLink(QLabel *label, const QString &text, const std::optional<QUrl> &url)
{
    // Without a URL the label is hidden and keeps its old text, which is harmless because the next
    // call with a URL replaces it before it matters.
    label->setVisible(url.has_value());
    if (!url)
        return;
    // The palette's accent is too light for text on the form background.
    const QColor color = StudioStyle::appearanceOf(label) == Appearance::Dark
                             ? QColor(0x4D, 0xA3, 0xFF)
                             : QColor(0x00, 0x5C, 0xC8);
    // Both the address and the text are escaped because the label parses HTML: an & in a query
    // becomes &amp;, and a quote cannot end the href early. The colour is written into the markup,
    // so a change of appearance shows up at the next call.
    label->setText(u"<a style=\"color:"_s + color.name() + u"\" href=\""_s +
                   url->toString(QUrl::FullyEncoded).toHtmlEscaped() + u"\">"_s +
                   text.toHtmlEscaped() + u"</a>"_s);
}

// Replaces the text only when it differs, so that typing keeps the cursor where it is.
void setFieldText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

// Returns the first non-empty piece of a connection key: "a:b:c" gives "a", and an empty key gives
// an empty string. configurationChanged() compares these pieces to tell a new provider from
// another change within the same one.
QString providerPiece(const QString &connectionKey)
{
    const QStringList pieces = connectionKey.split(u':', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

// The executable() calls serve only for their exception: a UserError means the tool was not found.
// A provider that is neither claude nor an ACP one needs no lookup and counts as installed. Other
// exception types pass through to the caller.
bool defaultInstalled(AIProvider provider)
{
    try {
        if (provider == AIProvider::claude)
            ClaudeCodeClient::executable();
        else if (provider.usesACP())
            SubscriptionCLIClient::executable(provider);
        return true;
    } catch (const UserError &) {
        return false;
    }
}

} // namespace

// The store and the connections are held by reference, so both must outlive the view. m_setup is
// built from m_tools, not from the moved-from parameter, which works because the header declares
// m_tools before m_setup; keep that order.
AISettingsView::AISettingsView(AISettingsStore &settings, AIAccountConnections &accounts,
                               QWidget *firstSection, Tools tools, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_accounts(accounts)
    , m_tools(std::move(tools))
    , m_setup(m_tools.makeSetup ? m_tools.makeSetup() : std::make_unique<AISetupModel>())
{
    // Filled in here so that checkTool() can call it without a test; calling an empty
    // std::function would throw.
    if (!m_tools.installed)
        m_tools.installed = &defaultInstalled;
    setFixedSize(kWidth, kHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // The view has a fixed size, so the content takes the width of the viewport and whatever does
    // not fit in height is scrolled.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // The section handed in becomes a child of the content, which from then on deletes it with the
    // view.
    if (firstSection) {
        firstSection->setParent(content);
        layout->addWidget(firstSection);
    }

    // "Assistant IA"
    auto *assistant = new QGroupBox(L10n::tr(u"Assistant IA"_s), content);
    auto *assistantLayout = new QVBoxLayout(assistant);
    m_assistantForm = new QFormLayout();
    m_assistantForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_service = new QComboBox(assistant);
    m_service->setObjectName(u"servicePicker"_s);
    auto *services = new QStandardItemModel(m_service);
    // A group title is a row without flags, so it can be neither selected nor enabled. It carries
    // no provider data either, which keeps the lookup in refresh() from landing on it.
    const auto header = [&](const QString &text) {
        auto *item = new QStandardItem(text);
        item->setFlags(Qt::NoItemFlags);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        services->appendRow(item);
    };
    // The raw value stored under UserRole links a row to its provider: refresh() searches for it
    // and the activated handler converts it back. Row numbers cannot serve, since the titles are
    // counted among them.
    const auto entry = [&](AIProvider provider, const QString &label) {
        auto *item = new QStandardItem(label);
        item->setData(provider.rawValue(), Qt::UserRole);
        services->appendRow(item);
    };
    header(L10n::tr(u"Avec votre compte"_s));
    for (AIProvider p :
         {AIProvider::chatgpt, AIProvider::claude, AIProvider::antigravity, AIProvider::grok})
        entry(p, p.label());
    header(L10n::tr(u"Sur cet ordinateur"_s));
    // This group is filled from the full list of providers, so a new local one appears by itself.
    // The other groups are written out by hand: a provider missing from them would leave the
    // picker with no current row when refresh() looks it up.
    for (AIProvider p : AIProvider::allCases()) {
        if (p.isLocal())
            entry(p, p.label());
    }
    header(L10n::tr(u"Avec une clé API"_s));
    for (AIProvider p :
         {AIProvider::openai, AIProvider::mistral, AIProvider::anthropic, AIProvider::gemini})
        entry(p, p.label());
    entry(AIProvider::compatible, L10n::tr(u"Autre service compatible"_s));
    m_service->setModel(services);
    m_assistantForm->addRow(L10n::tr(u"Service"_s), m_service);
    m_description = secondaryLabel(TextStyle::Callout, assistant);
    m_description->setObjectName(u"serviceDescription"_s);
    m_assistantForm->addRow(m_description);
    m_installLink = linkLabel(assistant);
    m_installLink->setObjectName(u"installLink"_s);
    m_assistantForm->addRow(m_installLink);
    m_endpoint = new QLineEdit(assistant);
    m_endpoint->setObjectName(u"endpointField"_s);
    m_assistantForm->addRow(L10n::tr(u"Adresse du serveur"_s), m_endpoint);
    m_key = new QLineEdit(assistant);
    m_key->setObjectName(u"keyField"_s);
    m_key->setEchoMode(QLineEdit::Password);
    m_assistantForm->addRow(L10n::tr(u"Clé API"_s), m_key);
    m_keyLink = linkLabel(assistant);
    m_keyLink->setObjectName(u"keyLink"_s);
    m_assistantForm->addRow(m_keyLink);
    assistantLayout->addLayout(m_assistantForm);
    m_assistantFooter = secondaryLabel(TextStyle::Footnote, assistant);
    m_assistantFooter->setText(
        L10n::tr(u"La clé est enregistrée dans le trousseau du système lors de la connexion."_s));
    assistantLayout->addWidget(m_assistantFooter);
    layout->addWidget(assistant);

    // The panel for account providers takes the place of the model and advanced sections;
    // refresh() shows either the panel or those two.
    m_panel = new AIAccountSettingsPanel(settings, accounts.chatgpt(), accounts, content);
    layout->addWidget(m_panel);

    // "Modèle"
    m_modelSection = new QGroupBox(L10n::tr(u"Modèle"_s), content);
    auto *modelLayout = new QVBoxLayout(m_modelSection);
    m_modelForm = new QFormLayout();
    m_modelForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_modelPicker = new QComboBox(m_modelSection);
    m_modelPicker->setObjectName(u"modelPicker"_s);
    m_modelForm->addRow(L10n::tr(u"Modèle"_s), m_modelPicker);
    m_modelHint = secondaryLabel(TextStyle::Body, m_modelSection);
    m_modelHint->setObjectName(u"modelHint"_s);
    m_modelHint->setText(L10n::tr(u"Connectez le service pour afficher ses modèles."_s));
    m_modelForm->addRow(m_modelHint);
    modelLayout->addLayout(m_modelForm);
    // The busy and idle rows come ready-made but not yet hidden; refresh() shows one of them
    // according to the setup model.
    const ConnectionRows rows = connectionRows(L10n::tr(u"Connexion…"_s), m_modelSection);
    m_busyRow = rows.busy;
    m_busyRow->setObjectName(u"setupBusyRow"_s);
    QPushButton *cancel = rows.cancel;
    cancel->setObjectName(u"setupCancelButton"_s);
    modelLayout->addWidget(m_busyRow);
    m_idleRow = rows.idle;
    m_main = rows.main;
    m_main->setObjectName(u"setupMainButton"_s);
    modelLayout->addWidget(m_idleRow);
    m_status = new AIStatusLine(m_modelSection);
    m_status->setObjectName(u"setupStatus"_s);
    modelLayout->addWidget(m_status);
    m_modelFooter = secondaryLabel(TextStyle::Footnote, m_modelSection);
    m_modelFooter->setObjectName(u"modelFooter"_s);
    modelLayout->addWidget(m_modelFooter);
    layout->addWidget(m_modelSection);

    // The advanced options, collapsed at first.
    m_advancedSection = new QGroupBox(content);
    auto *advancedLayout = new QVBoxLayout(m_advancedSection);
    m_disclosure = new QToolButton(m_advancedSection);
    m_disclosure->setObjectName(u"advancedDisclosure"_s);
    m_disclosure->setText(L10n::tr(u"Options avancées"_s));
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setCheckable(true);
    m_disclosure->setArrowType(Qt::RightArrow);
    advancedLayout->addWidget(m_disclosure);
    // The options sit in a widget of their own so that refresh() can fold them with one
    // setVisible() while the disclosure button above stays in place.
    m_advancedBody = new QWidget(m_advancedSection);
    m_advancedForm = new QFormLayout(m_advancedBody);
    m_advancedForm->setContentsMargins(0, 0, 0, 0);
    m_advancedForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_advancedEndpoint = new QLineEdit(m_advancedBody);
    m_advancedEndpoint->setObjectName(u"advancedEndpointField"_s);
    m_advancedForm->addRow(L10n::tr(u"Adresse du serveur"_s), m_advancedEndpoint);
    m_advancedKey = new QLineEdit(m_advancedBody);
    m_advancedKey->setObjectName(u"advancedKeyField"_s);
    m_advancedKey->setEchoMode(QLineEdit::Password);
    m_advancedForm->addRow(L10n::tr(u"Clé API (si nécessaire)"_s), m_advancedKey);
    m_manualSwitch = new QCheckBox(L10n::tr(u"Saisir le modèle manuellement"_s), m_advancedBody);
    m_manualSwitch->setObjectName(u"manualSwitch"_s);
    m_advancedForm->addRow(m_manualSwitch);
    m_manualField = new QLineEdit(m_advancedBody);
    m_manualField->setObjectName(u"manualModelField"_s);
    m_advancedForm->addRow(L10n::tr(u"Nom du modèle"_s), m_manualField);
    m_removeKey = new QPushButton(L10n::tr(u"Supprimer la clé enregistrée"_s), m_advancedBody);
    m_removeKey->setObjectName(u"removeKeyButton"_s);
    QPalette destructive = m_removeKey->palette();
    destructive.setColor(QPalette::ButtonText, AIStatusLine::failureColor(this));
    m_removeKey->setPalette(destructive);
    m_advancedForm->addRow(m_removeKey);
    m_resetEndpoint = new QPushButton(L10n::tr(u"Rétablir l’adresse par défaut"_s), m_advancedBody);
    m_resetEndpoint->setObjectName(u"resetEndpointButton"_s);
    m_advancedForm->addRow(m_resetEndpoint);
    advancedLayout->addWidget(m_advancedBody);
    m_advancedFooter = secondaryLabel(TextStyle::Footnote, m_advancedSection);
    m_advancedFooter->setObjectName(u"advancedFooter"_s);
    advancedLayout->addWidget(m_advancedFooter);
    layout->addWidget(m_advancedSection);

    m_profile = new TeacherProfileSection(settings, content);
    layout->addWidget(m_profile);
    layout->addStretch(1);

    // Set before the signals are connected, so that the first configuration change is compared
    // with the real starting key and not with an empty string, which would look like a change of
    // connection.
    m_watchedKey = AISettingsStore::connectionKey(settings.configuration());

    // activated is emitted only when the user picks a row, not when refresh() sets the index. The
    // refresh() here runs even if the row has no valid provider, which puts the picker back on the
    // one in the store.
    connect(m_service, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<AIProvider> p =
                AIProvider::fromRawValue(m_service->itemData(index).toString()))
            m_settings.selectProvider(*p);
        refresh();
    });
    // Two fields edit the same address, and refresh() copies it into both. textEdited ignores
    // changes made by setText(), so that copying does not write back to the store.
    for (QLineEdit *field : {m_endpoint, m_advancedEndpoint})
        connect(field, &QLineEdit::textEdited, this,
                [this](const QString &text) { m_settings.setEndpoint(text); });
    // The key goes to the setup model and not to the store; as with the address, both fields show
    // the same value.
    for (QLineEdit *field : {m_key, m_advancedKey})
        connect(field, &QLineEdit::textEdited, this,
                [this](const QString &text) { m_setup->setKey(text); });
    // The manual flag is read at the time of the click, so the attempt follows the mode then
    // shown.
    connect(m_main, &QPushButton::clicked, this,
            [this] { m_setup->connect(m_settings, m_manualModel); });
    connect(cancel, &QPushButton::clicked, this, [this] { m_setup->cancel(); });
    // The first row holds an empty string, so picking the placeholder clears the chosen model.
    connect(m_modelPicker, &QComboBox::activated, this, [this](int index) {
        m_settings.selectModel(m_modelPicker->itemData(index).toString());
    });
    // toggled also fires when code calls setChecked(), which is why refresh() blocks the signals
    // of this button and of the manual switch.
    connect(m_disclosure, &QToolButton::toggled, this, [this](bool expanded) {
        m_advanced = expanded;
        refresh();
    });
    connect(m_manualSwitch, &QCheckBox::toggled, this,
            [this](bool manual) { setManualModel(manual); });
    connect(m_manualField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_settings.selectModel(text); });
    connect(m_removeKey, &QPushButton::clicked, this, [this] { m_setup->removeKey(m_settings); });
    connect(m_resetEndpoint, &QPushButton::clicked, this, [this] {
        m_settings.setEndpoint(m_settings.configuration().resolvedProvider().defaultEndpoint());
    });

    // Only this signal needs the longer handler, since the configuration may now point to another
    // connection. The signals below just call for a redraw.
    connect(&m_settings, &AISettingsStore::configurationChanged, this,
            &AISettingsView::configurationChanged);
    connect(&m_settings, &AISettingsStore::modelsChanged, this, [this] { refresh(); });
    connect(m_setup.get(), &AISetupModel::changed, this, [this] { refresh(); });
    connect(&m_accounts, &AIAccountConnections::changed, this, [this] { refresh(); });
    // The tool has not been looked up yet at this point. m_cliInstalled starts as true, so no
    // install link for an account provider appears before showEvent() has checked.
    refresh();
}

// Defined here because the header only declares AISetupModel, and the unique_ptr needs the
// complete type to delete it.
AISettingsView::~AISettingsView() = default;

// The order of the tests decides the label. Manual mode wins even after a failure, and a failure
// wins even when models are already listed. With no failure and an empty list, a message is enough
// to give "Actualiser les modèles" instead of "Connecter".
QString AISettingsView::connectionTitle() const
{
    if (m_manualModel)
        return L10n::tr(u"Vérifier la connexion"_s);
    if (m_setup->failure())
        return L10n::tr(u"Réessayer"_s);
    if (m_settings.models().isEmpty() && !m_setup->message())
        return L10n::tr(u"Connecter"_s);
    return L10n::tr(u"Actualiser les modèles"_s);
}

// The side that is not in use is cancelled first, so that an attempt begun for the previous
// provider does not go on behind the new one. detectLocal matters only to the setup model; the
// account side does not receive it.
void AISettingsView::prepare(bool detectLocal)
{
    if (m_settings.configuration().resolvedProvider().isAccountConnection()) {
        m_setup->cancel();
        m_accounts.prepare(m_settings);
    } else {
        m_accounts.cancel();
        m_setup->prepare(m_settings, detectLocal);
    }
}

// The result is kept because refresh() runs very often, even while the user types, and should not
// repeat the lookup. It is renewed when the view is shown and when the provider changes while it
// is visible.
void AISettingsView::checkTool()
{
    m_cliInstalled = m_tools.installed(m_settings.configuration().resolvedProvider());
}

// A running attempt was started with the old mode, so it is cancelled before the main button takes
// on its other meaning. The flag belongs to the view and emits no signal, hence the explicit
// refresh().
void AISettingsView::setManualModel(bool manual)
{
    if (manual == m_manualModel)
        return;
    m_manualModel = manual;
    m_setup->cancel();
    refresh();
}

void AISettingsView::configurationChanged()
{
    const QString key = AISettingsStore::connectionKey(m_settings.configuration());
    // The new key is stored before prepare() runs. If the configuration changes again during that
    // call with the same key, the nested call finds no difference and only refreshes, instead of
    // preparing once more.
    const QString previous = std::exchange(m_watchedKey, key);
    // With keys "a:1" then "a:2" the provider piece is the same, so the tool is not looked up
    // again and prepare() gets false; "a:1" then "b:1" does both. In either case the manual mode
    // is dropped, as it belonged to the previous connection.
    if (key != previous && isVisible()) {
        const bool providerChanged = providerPiece(previous) != providerPiece(key);
        if (providerChanged)
            checkTool();
        m_manualModel = false;
        // A hidden view only drops the manual mode below; showEvent() does the lookup and the
        // preparation when it next appears.
        prepare(providerChanged);
    } else if (key != previous) {
        m_manualModel = false;
    }
    refresh();
}

void AISettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. They must not start the detection again.
    if (event->spontaneous())
        return;
    // The key is brought up to date first, so that this connection is not taken for a new one
    // later. checkTool() has to come before refresh(), which reads its result for the install
    // link.
    m_watchedKey = AISettingsStore::connectionKey(m_settings.configuration());
    checkTool();
    prepare(true);
    refresh();
}

void AISettingsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Minimising the window lets a running attempt continue; only a hide made by the application
    // cancels it. Both sides are cancelled, whichever provider is selected.
    if (event->spontaneous())
        return;
    m_setup->cancel();
    m_accounts.cancel();
}

void AISettingsView::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, so that one is masked out. With any other
    // modifier, such as Ctrl+Return, the key goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QPushButton *target = m_settings.configuration().resolvedProvider().isAccountConnection()
                                  ? m_panel->mainButton()
                                  : m_main;
        // While an attempt runs, m_idleRow is hidden and m_main with it, so Return cannot start a
        // second one. The visibility is asked relative to this view, which takes such hidden
        // parents into account.
        if (target->isVisibleTo(this) && target->isEnabled()) {
            target->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Brings the widgets in line with the current state and may be called at any time, as often as
// needed. It must not write to the store or the setup model, because their signals call it again.
void AISettingsView::refresh()
{
    const AIConfiguration &configuration = m_settings.configuration();
    const AIProvider p = configuration.resolvedProvider();
    const bool account = p.isAccountConnection();
    const bool agent = p.usesACP();
    const bool local = p.isLocal();
    // Means neither account nor local. It governs the key row, its link and the footer about the
    // keyring, but not whether a key is compulsory; requiresKey() tells that.
    const bool keyBased = !account && !local;

    {
        const QSignalBlocker blocker(m_service);
        m_service->setCurrentIndex(m_service->findData(p.rawValue(), Qt::UserRole));
    }
    // Locked while an account connection is in progress, so that the provider cannot change under
    // it.
    m_service->setEnabled(!m_accounts.busy());

    // Description and links of the "Assistant IA" section.
    QString description;
    // ACP providers share one sentence with the agent's name filled in. A provider that matches no
    // branch leaves the description empty, and its row is then hidden.
    if (agent)
        description = L10n::fmt(u"Utilisez votre compte avec %@, sans clé API."_s,
                                AIAccountConnections::agentName(p));
    else if (p == AIProvider::chatgpt)
        description = L10n::tr(u"Utilisez votre abonnement ChatGPT, sans clé API."_s);
    else if (p == AIProvider::claude)
        description = L10n::tr(
            u"Connectez votre compte avec Claude Code. Il gère lui-même votre connexion."_s);
    else if (p == AIProvider::ollama)
        description = L10n::tr(u"Ouvrez Ollama avec un modèle téléchargé. Ses modèles sont "
                               u"détectés automatiquement."_s);
    else if (p == AIProvider::lmstudio)
        description = L10n::tr(u"Chargez un modèle dans LM Studio et activez son serveur local."_s);
    else if (p == AIProvider::anthropic)
        description = L10n::tr(u"Facturé à l’usage par Anthropic, indépendamment d’un abonnement "
                               u"Claude Pro ou Max."_s);
    else if (p == AIProvider::gemini)
        description = L10n::tr(u"Google AI Studio propose une offre gratuite aux quotas limités ; "
                               u"au-delà, l’usage est facturé par Google."_s);
    m_description->setText(description);
    m_assistantForm->setRowVisible(m_description, !description.isEmpty());

    std::optional<QUrl> install;
    QString installText;
    // The two cases differ: an account provider other than chatgpt gets the link only when its
    // tool is missing, a local one gets it whatever the state, since nothing checks for it here.
    // setupURL() may also be empty, so the row follows the URL itself.
    if (account && p != AIProvider::chatgpt && !m_cliInstalled) {
        install = p.setupURL();
        installText = p == AIProvider::claude
                          ? L10n::tr(u"Installer Claude Code"_s)
                          : L10n::fmt(u"Installer %@"_s, AIAccountConnections::agentName(p));
    } else if (local) {
        install = p.setupURL();
        installText = L10n::fmt(u"Installer %@"_s, p.label());
    }
    setLink(m_installLink, installText, install);
    m_assistantForm->setRowVisible(m_installLink, install.has_value());

    // The address has its place here only for the compatible provider; for the others its row is
    // among the advanced options. Both fields are filled either way, so they agree after a switch.
    m_assistantForm->setRowVisible(m_endpoint, p == AIProvider::compatible);
    setFieldText(m_endpoint, configuration.endpoint);
    setFieldText(m_advancedEndpoint, configuration.endpoint);
    if (auto *label = qobject_cast<QLabel *>(m_assistantForm->labelForField(m_key)))
        label->setText(p.requiresKey() ? L10n::tr(u"Clé API"_s)
                                       : L10n::tr(u"Clé API (si nécessaire)"_s));
    m_assistantForm->setRowVisible(m_key, keyBased);
    setFieldText(m_key, m_setup->key());
    setFieldText(m_advancedKey, m_setup->key());
    setLink(m_keyLink, L10n::tr(u"Obtenir une clé API"_s), keyBased ? p.setupURL() : std::nullopt);
    m_assistantForm->setRowVisible(m_keyLink, keyBased && p.setupURL().has_value());
    m_assistantFooter->setVisible(keyBased);

    // Account providers have their own panel instead of the model and advanced sections.
    m_panel->setVisible(account);
    m_modelSection->setVisible(!account);
    m_advancedSection->setVisible(!account);
    // The rows below keep their old contents, which nobody sees since their sections are hidden.
    // Going back to another provider runs the whole method and updates them.
    if (account)
        return;

    // The model row.
    const QList<AIModel> &models = m_settings.models();
    const QString &current = configuration.model;
    // A saved model is enough to show the picker even when no list has been fetched, so the
    // current choice is visible before connecting.
    const bool picker = !m_manualModel && (!models.isEmpty() || !current.isEmpty());
    if (picker) {
        const QSignalBlocker blocker(m_modelPicker);
        m_modelPicker->clear();
        m_modelPicker->addItem(L10n::tr(u"Choisir un modèle…"_s), QString());
        const bool listed = std::any_of(models.begin(), models.end(),
                                        [&](const AIModel &m) { return m.id == current; });
        // A chosen model that the service does not list gets its own row, so that it does not
        // vanish from view. With models a and b and "c" chosen, the rows are placeholder, c, a, b
        // and index 1 is selected.
        if (!current.isEmpty() && !listed)
            m_modelPicker->addItem(current, current);
        for (const AIModel &model : models)
            m_modelPicker->addItem(model.label(), model.id);
        // An empty model matches the empty data of the placeholder, which then becomes the current
        // row.
        m_modelPicker->setCurrentIndex(m_modelPicker->findData(current));
    }
    m_modelPicker->setEnabled(!m_setup->busy());
    m_modelForm->setRowVisible(m_modelPicker, picker);
    // The hint invites the user to connect, so it gives way as soon as there is a picker, a manual
    // field or a message to read.
    m_modelForm->setRowVisible(m_modelHint,
                               !picker && !m_manualModel && !m_setup->message().has_value());

    m_busyRow->setVisible(m_setup->busy());
    m_idleRow->setVisible(!m_setup->busy());
    m_main->setText(connectionTitle());
    // A compulsory key made only of spaces counts as missing. Where the key is optional the button
    // stays enabled.
    m_main->setEnabled(!(p.requiresKey() && m_setup->key().trimmed().isEmpty()));
    m_status->display(m_setup->message(), m_setup->failure());
    m_modelFooter->setText(
        m_manualModel
            ? L10n::tr(u"Le test envoie un bref message, sans votre scénario. Le service peut le "
                       u"facturer."_s)
            : L10n::tr(u"La détection récupère la liste des modèles sans envoyer votre "
                       u"scénario."_s));

    // The advanced options.
    {
        // The state may have changed without a click on the button; unblocked, setChecked() would
        // then emit toggled and run refresh() inside itself.
        const QSignalBlocker blocker(m_disclosure);
        m_disclosure->setChecked(m_advanced);
    }
    m_disclosure->setArrowType(m_advanced ? Qt::DownArrow : Qt::RightArrow);
    m_advancedBody->setVisible(m_advanced);
    m_advancedForm->setRowVisible(m_advancedEndpoint, p != AIProvider::compatible);
    // The key row of the first section is not shown for local providers, so LM Studio's optional
    // key is entered here.
    m_advancedForm->setRowVisible(m_advancedKey, p == AIProvider::lmstudio);
    {
        // After a change of connection the flag is already false while the box may still be
        // ticked; it is brought back in line here without emitting toggled.
        const QSignalBlocker blocker(m_manualSwitch);
        m_manualSwitch->setChecked(m_manualModel);
    }
    m_advancedForm->setRowVisible(m_manualField, m_manualModel);
    // The manual field and the picker edit the same stored model, so switching modes keeps the
    // name.
    setFieldText(m_manualField, current);
    m_manualField->setEnabled(!m_setup->busy());
    m_advancedForm->setRowVisible(m_removeKey,
                                  p != AIProvider::ollama && !m_setup->key().isEmpty());
    // Shown only when there is something to restore.
    m_advancedForm->setRowVisible(m_resetEndpoint, configuration.endpoint != p.defaultEndpoint());
    m_advancedFooter->setText(
        configuration.isOnThisMac()
            ? L10n::tr(u"Les demandes et votre scénario restent sur cet ordinateur."_s)
            : L10n::tr(u"Votre scénario sera transmis à ce service uniquement lorsque vous "
                       u"solliciterez l’assistant."_s));
}

} // namespace lumetra
