/*
 * Shows the account, plan, model and effort controls for the selected provider and turns clicks
 * into calls on the settings, the ChatGPT sign-in and the account connections. The constructor
 * builds the widgets once; afterwards refresh() only fills, shows, hides or enables them. Control
 * runs in a circle: a click calls one of the objects, its change signal calls refresh(), and the
 * display follows. ready() decides much of what is visible, and title() words the main button from
 * the same state.
 */
#include "ai/accounts/views/AIAccountSettingsPanel.h"

#include "ai/accounts/AIAccountConnections.h"
#include "ai/accounts/AISettingsStore.h"
#include "ai/accounts/ChatGPTAuth.h"
#include "ai/accounts/ChatGPTProtocol.h"
#include "ai/accounts/views/AIStatusLine.h"
#include "ai/accounts/views/ConnectionRows.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

// Keeps references to the three objects, which must outlive the panel. The widgets get their
// variable texts and visibility from the refresh() at the end, so that call must come after the
// last widget is created.
AIAccountSettingsPanel::AIAccountSettingsPanel(AISettingsStore &settings, ChatGPTAuth &chatgpt,
                                               AIAccountConnections &accounts, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_chatgpt(chatgpt)
    , m_accounts(accounts)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_section = new QGroupBox(L10n::tr(u"Compte et modèle"_s), this);
    auto *layout = new QVBoxLayout(m_section);
    m_form = new QFormLayout();
    // Lets the pickers fill the row on platforms whose style would keep fields at their preferred
    // width.
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    // The label and the picker share one form field, and refresh() shows one of them at a time.
    // The form knows only this wrapper, which is why refresh() addresses the row through the
    // label's parent widget.
    auto *account = new QWidget(m_section);
    auto *accountLayout = new QHBoxLayout(account);
    accountLayout->setContentsMargins(0, 0, 0, 0);
    m_accountValue = new QLabel(account);
    // The text can be an e-mail address from the account; without this, QLabel could take markup
    // in it for rich text.
    m_accountValue->setTextFormat(Qt::PlainText);
    m_accountValue->setObjectName(u"accountValue"_s);
    m_accountPicker = new QComboBox(account);
    m_accountPicker->setObjectName(u"accountPicker"_s);
    accountLayout->addWidget(m_accountValue, 1);
    accountLayout->addWidget(m_accountPicker, 1);
    m_form->addRow(L10n::tr(u"Compte"_s), account);

    m_plan = new QWidget(m_section);
    auto *planLayout = new QHBoxLayout(m_plan);
    planLayout->setContentsMargins(0, 0, 0, 0);
    m_planIcon = new FA(u"info.circle"_s, 13, m_plan);
    m_planIcon->setColor(StudioStyle::secondary(this));
    m_planText = secondaryLabel(QString(), TextStyle::Callout, m_plan);
    m_planText->setObjectName(u"planText"_s);
    auto *usage = new QPushButton(L10n::tr(u"Gérer l’utilisation"_s), m_plan);
    usage->setObjectName(u"usageLink"_s);
    usage->setFlat(true);
    usage->setCursor(Qt::PointingHandCursor);
    planLayout->addWidget(m_planIcon);
    planLayout->addWidget(m_planText, 1);
    planLayout->addWidget(usage);
    m_form->addRow(QString(), m_plan);

    m_modelPicker = new QComboBox(m_section);
    m_modelPicker->setObjectName(u"modelPicker"_s);
    m_form->addRow(L10n::tr(u"Modèle"_s), m_modelPicker);
    m_effortPicker = new QComboBox(m_section);
    m_effortPicker->setObjectName(u"effortPicker"_s);
    // The second argument is the raw value that refresh() looks up and the picker's handler
    // parses. Only the first is translated, so the raw values must keep matching those of
    // AIEffort.
    m_effortPicker->addItem(L10n::tr(u"Réduit (plus rapide)"_s), u"low"_s);
    m_effortPicker->addItem(L10n::tr(u"Moyen"_s), u"medium"_s);
    m_effortPicker->addItem(L10n::tr(u"Élevé (plus lent)"_s), u"high"_s);
    m_form->addRow(L10n::tr(u"Effort de réflexion"_s), m_effortPicker);
    layout->addLayout(m_form);

    // The busy and idle rows take turns in the same place, switched by refresh(). The cancel
    // button needs no member because it is only connected below.
    const ConnectionRows rows = connectionRows(L10n::tr(u"Connexion en cours…"_s), m_section);
    m_busyRow = rows.busy;
    m_busyRow->setObjectName(u"busyRow"_s);
    QPushButton *cancel = rows.cancel;
    cancel->setObjectName(u"cancelButton"_s);
    layout->addWidget(m_busyRow);
    m_idleRow = rows.idle;
    m_main = rows.main;
    m_main->setObjectName(u"mainButton"_s);
    layout->addWidget(m_idleRow);

    // These two buttons belong to ChatGPT; the other providers get the separate remove button
    // below instead.
    m_chatGPTActions = new QWidget(m_section);
    auto *actions = new QHBoxLayout(m_chatGPTActions);
    actions->setContentsMargins(0, 0, 0, 0);
    m_otherAccount = new QPushButton(L10n::tr(u"Autre compte"_s), m_chatGPTActions);
    m_otherAccount->setObjectName(u"otherAccountButton"_s);
    m_signOut = new QPushButton(L10n::tr(u"Se déconnecter"_s), m_chatGPTActions);
    m_signOut->setObjectName(u"signOutButton"_s);
    for (QPushButton *button : {m_otherAccount, m_signOut})
        button->setFont(StudioStyle::font(TextStyle::Callout));
    actions->addWidget(m_otherAccount);
    actions->addStretch(1);
    actions->addWidget(m_signOut);
    layout->addWidget(m_chatGPTActions);
    m_remove = new QPushButton(L10n::tr(u"Retirer ce compte de l’application"_s), m_section);
    m_remove->setObjectName(u"removeButton"_s);
    m_remove->setFont(StudioStyle::font(TextStyle::Callout));
    layout->addWidget(m_remove, 0, Qt::AlignLeft);

    m_status = new AIStatusLine(m_section);
    m_status->setObjectName(u"accountStatus"_s);
    layout->addWidget(m_status);
    m_footer = secondaryLabel(QString(), TextStyle::Footnote, m_section);
    m_footer->setObjectName(u"accountFooter"_s);
    layout->addWidget(m_footer);
    outer->addWidget(m_section);

    auto *note = secondaryLabel(
        L10n::tr(
            u"Votre scénario est transmis au service choisi lorsque vous sollicitez l’assistant."_s),
        TextStyle::Caption, this);
    outer->addWidget(note);

    // This button and the next start the same connection; the flag alone tells them apart, true
    // being the request for another account.
    connect(m_main, &QPushButton::clicked, this, [this] { m_accounts.connect(m_settings, false); });
    connect(m_otherAccount, &QPushButton::clicked, this,
            [this] { m_accounts.connect(m_settings, true); });
    // Signing out and removing make the same call. They differ in wording and in the providers
    // they are shown for.
    connect(m_signOut, &QPushButton::clicked, this, [this] { m_accounts.disconnect(m_settings); });
    connect(m_remove, &QPushButton::clicked, this, [this] { m_accounts.disconnect(m_settings); });
    connect(cancel, &QPushButton::clicked, this, [this] { m_accounts.cancel(); });
    connect(usage, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(ChatGPTProtocol::usageURL()); });
    // The activated signal comes only from a choice by the user, not from setCurrentIndex(), so
    // filling the picker in refresh() cannot select an account.
    connect(m_accountPicker, &QComboBox::activated, this, [this](int index) {
        const QString id = m_accountPicker->itemData(index).toString();
        const std::optional<ChatGPTAccountInfo> &active = m_chatgpt.activeAccount();
        // Choosing the account that is already active starts no switch.
        if (!active || active->id != id)
            m_accounts.selectChatGPTAccount(id, m_settings);
        // The picker shows the active account until the manager says otherwise.
        refresh();
    });
    // The first entry carries an empty string, so choosing it passes an empty model to the
    // settings.
    connect(m_modelPicker, &QComboBox::activated, this, [this](int index) {
        m_settings.selectModel(m_modelPicker->itemData(index).toString());
    });
    connect(m_effortPicker, &QComboBox::activated, this, [this](int index) {
        // A raw value that AIEffort does not know is ignored and the configured effort stays.
        if (const std::optional<AIEffort> effort =
                AIEffort::fromRawValue(m_effortPicker->itemData(index).toString()))
            m_settings.selectEffort(*effort);
    });

    // Any change in the three objects redraws the whole panel, so no handler needs to know which
    // control it touches. With this as context, Qt drops the connections when the panel is
    // destroyed.
    connect(&m_settings, &AISettingsStore::configurationChanged, this, [this] { refresh(); });
    connect(&m_settings, &AISettingsStore::modelsChanged, this, [this] { refresh(); });
    connect(&m_settings, &AISettingsStore::claudeEnabledChanged, this, [this] { refresh(); });
    connect(&m_settings, &AISettingsStore::subscriptionServicesChanged, this,
            [this] { refresh(); });
    connect(&m_chatgpt, &ChatGPTAuth::changed, this, [this] { refresh(); });
    connect(&m_accounts, &AIAccountConnections::changed, this, [this] { refresh(); });
    refresh();
}

// Each kind of provider has its own test, and the order sends ACP providers away before the
// ChatGPT and Claude cases. The result also controls the model list, the account row and the
// button titles.
bool AIAccountSettingsPanel::ready() const
{
    const AIProvider p = m_settings.configuration().resolvedProvider();
    // Both are needed: the service must be enabled in the settings and its connection established.
    // One that is enabled but not connected is not ready, yet refresh() still offers to remove it.
    if (p.usesACP())
        return m_settings.subscriptionServices().contains(p) &&
               m_accounts.connectedSubscriptions().contains(p);
    // Being connected is not enough. An account without the plan scopes gives false here, and
    // title() then offers to authorise the subscription.
    if (p == AIProvider::chatgpt)
        return m_chatgpt.activeAccount() && m_chatgpt.activeAccount()->canUsePlan;
    return m_settings.claudeEnabled() && m_accounts.claudeAccount().has_value();
}

// For ChatGPT there are three stages: no connected account gives the sign-in title, a connected
// one without plan access the authorisation title, and a ready one the title for updating the
// models.
QString AIAccountSettingsPanel::title() const
{
    const AIProvider p = m_settings.configuration().resolvedProvider();
    const bool isReady = ready();
    // Antigravity is offered under the name Google; any other ACP provider gets Grok, so a further
    // one would need its own case here.
    if (p.usesACP())
        return isReady ? L10n::tr(u"Actualiser"_s)
                       : L10n::fmt(u"Continuer avec %@"_s,
                                   p == AIProvider::antigravity ? u"Google"_s : u"Grok"_s);
    if (p == AIProvider::claude)
        return isReady ? L10n::tr(u"Actualiser"_s) : L10n::tr(u"Continuer avec Claude"_s);
    if (isReady)
        return L10n::tr(u"Actualiser les modèles"_s);
    const std::optional<ChatGPTAccountInfo> &active = m_chatgpt.activeAccount();
    if (active && active->connected)
        return L10n::tr(u"Autoriser mon abonnement"_s);
    return L10n::tr(u"Continuer avec ChatGPT"_s);
}

// Computes the display afresh from the current state, without relying on what was shown before. It
// can therefore run after any signal and in any order, and it calls none of the methods that
// change the settings or accounts.
void AIAccountSettingsPanel::refresh()
{
    const AIConfiguration &configuration = m_settings.configuration();
    const AIProvider p = configuration.resolvedProvider();
    const std::optional<ChatGPTAccountInfo> &active = m_chatgpt.activeAccount();
    const bool busy = m_accounts.busy();
    const bool isReady = ready();
    const bool agent = p.usesACP();

    // Account row.
    bool accountRow = true;
    // The branches below only set these flags and texts; visibility is applied once after them, so
    // a control left over from another provider is hidden.
    bool picker = false;
    bool plan = false;
    QString accountLabel = L10n::tr(u"Compte"_s);
    if (p == AIProvider::chatgpt && active) {
        const QList<ChatGPTAccountInfo> &all = m_chatgpt.accounts();
        // With a single account there is nothing to choose, so its e-mail is shown as plain text.
        if (all.size() < 2) {
            m_accountValue->setText(active->email.value_or(L10n::tr(u"Compte ChatGPT"_s)));
        } else {
            picker = true;
            // Clearing and refilling changes the current index several times; the blocker keeps
            // those steps from being signalled.
            const QSignalBlocker blocker(m_accountPicker);
            m_accountPicker->clear();
            // The last six characters of the identifier tell apart entries with the same e-mail or
            // none: "client-7f3a9c" adds "7f3a9c". The full identifier is stored as item data for
            // the handler.
            for (const ChatGPTAccountInfo &info : all)
                m_accountPicker->addItem(info.email.value_or(L10n::tr(u"Compte ChatGPT"_s)) +
                                             u" · "_s + info.id.right(6),
                                         info.id);
            // findData() gives -1 when the active account is not in the list, which leaves the
            // picker without a selection.
            m_accountPicker->setCurrentIndex(m_accountPicker->findData(active->id));
            m_accountPicker->setEnabled(!busy);
        }
        // The plan row appears for a connected account even without plan access, since that is
        // when the user must learn that an authorisation is needed.
        plan = active->connected;
        if (plan) {
            m_planIcon->setName(active->canUsePlan ? u"checkmark.circle"_s : u"info.circle"_s);
            m_planText->setText(active->canUsePlan
                                    ? L10n::tr(u"Abonnement ChatGPT activé"_s)
                                    : L10n::tr(u"Autorisation de l’abonnement nécessaire"_s));
        }
    } else if (p == AIProvider::claude && isReady) {
        // Read without a test because ready() is true for Claude only when claudeAccount() has a
        // value.
        m_accountValue->setText(
            m_accounts.claudeAccount()->email.value_or(L10n::tr(u"Compte Claude"_s)));
    } else if (agent && isReady) {
        accountLabel = L10n::tr(u"Connexion"_s);
        m_accountValue->setText(AIAccountConnections::agentName(p));
    } else {
        // With no account to name, the row is hidden; the old text stays in the label but is not
        // seen.
        accountRow = false;
    }
    m_accountValue->setVisible(!picker);
    m_accountPicker->setVisible(picker);
    // The row label changes with the provider, so it is looked up through the wrapper and reset on
    // each refresh; otherwise the agents' wording would remain after a change to ChatGPT.
    if (auto *label = qobject_cast<QLabel *>(m_form->labelForField(m_accountValue->parentWidget())))
        label->setText(accountLabel);
    m_form->setRowVisible(m_accountValue->parentWidget(), accountRow);
    m_form->setRowVisible(m_plan, plan);

    // Model and effort.
    const bool models = isReady && !m_settings.models().isEmpty();
    if (models) {
        const QSignalBlocker blocker(m_modelPicker);
        m_modelPicker->clear();
        // The empty data lets findData() land on this prompt when no model is configured. A
        // configured model missing from the list gives -1, and the picker shows no selection.
        m_modelPicker->addItem(L10n::tr(u"Choisir un modèle…"_s), QString());
        for (const AIModel &model : m_settings.models())
            m_modelPicker->addItem(model.label(), model.id);
        m_modelPicker->setCurrentIndex(m_modelPicker->findData(configuration.model));
    }
    // Pickers are locked while a connection runs, so the choice cannot change under it.
    m_modelPicker->setEnabled(!busy);
    m_form->setRowVisible(m_modelPicker, models);
    // Effort depends on the model row: without models it is hidden too, even for a provider that
    // supports it.
    const bool effort = models && p.supportsEffort();
    if (effort) {
        const QSignalBlocker blocker(m_effortPicker);
        m_effortPicker->setCurrentIndex(m_effortPicker->findData(configuration.effort.rawValue()));
    }
    m_effortPicker->setEnabled(!busy);
    m_form->setRowVisible(m_effortPicker, effort);

    // Main row and account actions.
    m_busyRow->setVisible(busy);
    // Exactly one of the two rows is visible, so the main button cannot start a second connection
    // during the first.
    m_idleRow->setVisible(!busy);
    m_main->setText(title());
    m_chatGPTActions->setVisible(p == AIProvider::chatgpt);
    m_chatGPTActions->setEnabled(!busy);
    // Without a connected account only the button for another account remains in this group.
    m_signOut->setVisible(active && active->connected);
    // An agent can be removed as soon as it is enabled, even if its connection failed; Claude must
    // be ready first.
    m_remove->setVisible(p != AIProvider::chatgpt &&
                         (isReady || (agent && m_settings.subscriptionServices().contains(p))));
    m_remove->setEnabled(!busy);

    // Status: the account message, else a keyring failure of the ChatGPT vault.
    const std::optional<QString> message =
        m_accounts.message() ? m_accounts.message() : m_chatgpt.storageError();
    m_status->display(message, m_accounts.failure());

    // Starts empty on each refresh, so the effort sentence appended below does not pile up.
    QString footer;
    if (agent)
        footer = L10n::fmt(u"Installez %@, puis connectez votre compte dans le navigateur. Les "
                           u"droits et quotas de votre abonnement s’appliquent."_s,
                           AIAccountConnections::agentName(p));
    else if (p == AIProvider::chatgpt)
        footer = L10n::tr(u"La connexion s’ouvre dans votre navigateur. L’accès à l’abonnement "
                          u"dépend de votre compte et de votre autorisation."_s);
    else
        footer = L10n::tr(u"Une version récente de Claude Code est nécessaire. L’application ne "
                          u"lit ni ne conserve ses jetons."_s);
    // Uses the same flag as the effort row, so the explanation appears only together with the
    // picker it describes.
    if (effort)
        footer +=
            u' ' + L10n::tr(u"L’effort réduit répond le plus vite. Un effort plus élevé laisse le "
                            u"modèle réfléchir plus longtemps avant d’écrire\u00A0: utile pour une "
                            u"demande complexe, il allonge l’attente et consomme davantage votre "
                            u"quota."_s);
    m_footer->setText(footer);
}

} // namespace lumetra
