/*
 * Shows the assistant's dialog for one field: the teacher types a request or picks a rework, edits
 * the proposal and applies it. request() gathers the inputs and hands them to m_model, whose
 * changed() signal leads back to refresh(), the one place that brings the widgets in line with the
 * state. Settings and account signals, set up in watchChanges(), lead there too and may drop the
 * current request. The field itself is written only by apply(), after checking that its text is
 * still the one the model was given.
 */
#include "assistant/engine/views/FieldAssistantSheet.h"

#include "ai/accounts/AISettingsStore.h"
#include "assistant/engine/AssistantReadiness.h"
#include "assistant/engine/FieldAIRequest.h"
#include "model/L10n.h"
#include "style/StudioField.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

using AssistantWidgets::label;
using AssistantWidgets::setForeground;

namespace {

// Auto-default is off on the sheet's buttons so that Return does not press one of them.
QPushButton *borderless(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setAutoDefault(false);
    return button;
}

// A small busy indicator that needs no timer of ours.
QWidget *busyIndicator()
{
    auto *bar = new QProgressBar;
    // An empty range makes the bar show endless movement instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 6);
    return bar;
}

} // namespace

// Objectives and outcomes share the last question, which also serves as the fallback.
QString FieldAssistantSheet::placeholder(const FieldAIPurpose &purpose)
{
    switch (purpose.value()) {
    case FieldAIPurpose::instructions:
        return L10n::tr(u"Que devront faire les élèves ?"_s);
    case FieldAIPurpose::activityDescription:
        return L10n::tr(u"Quelle activité souhaitez-vous décrire ?"_s);
    case FieldAIPurpose::objectives:
    case FieldAIPurpose::outcome:
        break;
    }
    return L10n::tr(u"Que devront savoir faire les élèves ?"_s);
}

// m_model is built from m_services and m_options, so the class must declare both before it. The
// widgets are created first, then the signals are connected, and refresh() fills in the texts left
// empty here.
FieldAssistantSheet::FieldAssistantSheet(const QString &label, FieldText text,
                                         const FieldAIPurpose &purpose,
                                         const FieldAIContext &context,
                                         FieldAssistantServices services, Options options,
                                         QWidget *parent)
    : QDialog(parent)
    , m_label(label)
    , m_text(std::move(text))
    , m_purpose(purpose)
    , m_context(context)
    , m_services(services)
    , m_options(std::move(options))
    , m_model(m_services.credentials, m_options.generate)
{
    setWindowTitle(L10n::tr(u"Aide IA"_s));
    setFixedWidth(540);
    // Read once, so the colours set below stay as they are for the life of the sheet.
    const Appearance appearance = StudioStyle::appearanceOf(palette());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(::lumetra::label(L10n::tr(u"Aide IA"_s), TextStyle::Title2, QFont::Bold));
    auto *fieldName = ::lumetra::label(label, TextStyle::Subheadline);
    setForeground(fieldName, StudioStyle::secondary(appearance));
    heading->addWidget(fieldName);
    column->addLayout(heading);

    m_service = ::lumetra::label({}, TextStyle::Caption);
    m_service->setWordWrap(true);
    setForeground(m_service, StudioStyle::secondary(appearance));
    column->addWidget(m_service);
    m_notReady = new QWidget;
    auto *notReady = new QHBoxLayout(m_notReady);
    notReady->setContentsMargins(0, 0, 0, 0);
    auto *choose =
        ::lumetra::label(L10n::tr(u"Choisissez un modèle pour commencer."_s), TextStyle::Callout);
    setForeground(choose, StudioStyle::secondary(appearance));
    notReady->addWidget(choose, 1);
    auto *configure = new QPushButton(L10n::tr(u"Configurer l’IA"_s));
    configure->setAutoDefault(false);
    studioButtons(configure, false);
    connect(configure, &QPushButton::clicked, this, &FieldAssistantSheet::openSettings);
    notReady->addWidget(configure);
    column->addWidget(m_notReady);

    auto *scroll = m_scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(190);
    scroll->setMaximumHeight(400);
    auto *work = m_work = new QWidget;
    auto *workColumn = new QVBoxLayout(work);
    workColumn->setContentsMargins(0, 2, 0, 2);
    workColumn->setSpacing(16);

    m_instruction = new QPlainTextEdit;
    m_instruction->setPlaceholderText(placeholder(purpose));
    m_instruction->setAccessibleName(L10n::tr(u"Votre demande"_s));
    // Tab moves to the next control instead of entering a tab character.
    m_instruction->setTabChangesFocus(true);
    const int line = m_instruction->fontMetrics().lineSpacing();
    // The 26 pixels cover the document margin of 12 above and below, plus 2. With a line spacing
    // of 17 the box starts at 2 * 17 + 26 = 60 pixels.
    m_instruction->setFixedHeight(2 * line + 26);
    // Grows from two to five lines with its text.
    connect(m_instruction->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, m_instruction,
            [this, line](const QSizeF &size) {
                // The layout of a plain text editor reports its height in lines, not pixels. One
                // line still gives 2, three give 3 and nine give 5, after which the editor
                // scrolls.
                const int lines = std::clamp(int(std::ceil(size.height())), 2, 5);
                m_instruction->setFixedHeight(lines * line + 26);
            });
    m_instruction->document()->setDocumentMargin(12);
    m_instruction->setFrameShape(QFrame::NoFrame);
    m_instruction->setStyleSheet(u"QPlainTextEdit { background: %1; border-radius: 10px; }"_s.arg(
        StudioStyle::field(appearance).name(QColor::HexArgb)));
    // Lets eventFilter() see Return before the editor turns it into a line break.
    m_instruction->installEventFilter(this);
    connect(m_instruction, &QPlainTextEdit::textChanged, this, [this] {
        // A proposal belongs to the request that produced it, so editing the request discards it.
        // The editor is read-only while a request runs, so typing does not interrupt one.
        m_model.reset();
        refresh();
    });
    workColumn->addWidget(m_instruction);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    m_generate = new QPushButton(L10n::tr(u"Générer"_s));
    m_generate->setAutoDefault(false);
    studioButtons(m_generate, true);
    connect(m_generate, &QPushButton::clicked, this, [this] { request(FieldAIAction::write); });
    actions->addWidget(m_generate);
    const std::pair<FieldAIAction, QString> reworks[] = {
        {FieldAIAction::rephrase, L10n::tr(u"Reformuler"_s)},
        {FieldAIAction::shorten, L10n::tr(u"Raccourcir"_s)},
        {FieldAIAction::clarify, L10n::tr(u"Préciser"_s)},
    };
    for (const auto &[action, title] : reworks) {
        QPushButton *button = borderless(title);
        // The loop variables refer to an array that is gone once the constructor returns, so the
        // lambda captures a copy.
        const FieldAIAction chosen = action;
        connect(button, &QPushButton::clicked, this, [this, chosen] { request(chosen); });
        actions->addWidget(button);
        m_rework.append(button);
    }
    actions->addStretch();
    workColumn->addLayout(actions);

    m_progress = new QWidget;
    auto *progress = new QHBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(10);
    progress->addWidget(busyIndicator());
    auto *preparing =
        ::lumetra::label(L10n::tr(u"Préparation de la proposition…"_s), TextStyle::Callout);
    setForeground(preparing, StudioStyle::secondary(appearance));
    progress->addWidget(preparing, 1);
    m_stop = borderless(L10n::tr(u"Arrêter"_s));
    // Stopping is a plain reset: the request is cancelled and the progress row disappears through
    // changed().
    connect(m_stop, &QPushButton::clicked, this, [this] { m_model.reset(); });
    progress->addWidget(m_stop);
    workColumn->addWidget(m_progress);

    m_error = ::lumetra::label({}, TextStyle::Callout);
    // Lets the teacher copy the message.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setForeground(m_error, QColor(0xff, 0x3b, 0x30));
    workColumn->addWidget(m_error);

    m_proposalArea = new QWidget;
    auto *proposal = new QVBoxLayout(m_proposalArea);
    proposal->setContentsMargins(0, 0, 0, 0);
    proposal->setSpacing(8);
    proposal->addWidget(
        ::lumetra::label(L10n::tr(u"Proposition"_s), TextStyle::Headline, QFont::DemiBold));
    m_proposalField = new StudioField(L10n::tr(u"Texte proposé"_s), true);
    connect(m_proposalField, &StudioField::textEdited, this, [this](const QString &edited) {
        // Edits go to m_proposal only. m_modelProposal keeps the model's own text, which is how
        // refresh() tells an edit from a new reply.
        m_proposal = edited;
        refresh();
    });
    proposal->addWidget(m_proposalField);
    m_staleNote = ::lumetra::label(
        L10n::tr(u"Le champ a changé. Générez une nouvelle proposition."_s), TextStyle::Caption);
    setForeground(m_staleNote, QColor(0xff, 0x95, 0x00));
    proposal->addWidget(m_staleNote);
    workColumn->addWidget(m_proposalArea);
    workColumn->addStretch();
    scroll->setWidget(work);
    column->addWidget(scroll, 1);

    m_privacy = ::lumetra::label({}, TextStyle::Caption);
    setForeground(m_privacy, StudioStyle::secondary(appearance));
    column->addWidget(m_privacy);

    auto *buttons = new QHBoxLayout;
    QPushButton *settingsButton = borderless(L10n::tr(u"Réglages"_s));
    connect(settingsButton, &QPushButton::clicked, this, &FieldAssistantSheet::openSettings);
    buttons->addWidget(settingsButton);
    buttons->addStretch();
    m_cancel = new QPushButton(L10n::tr(u"Annuler"_s));
    m_cancel->setAutoDefault(false);
    studioButtons(m_cancel, false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_apply = new QPushButton;
    m_apply->setAutoDefault(false);
    studioButtons(m_apply, true);
    connect(m_apply, &QPushButton::clicked, this, &FieldAssistantSheet::apply);
    buttons->addWidget(m_apply);
    column->addLayout(buttons);

    // Connected only now because refresh() touches nearly all the widgets made above.
    connect(&m_model, &FieldAssistantModel::changed, this, &FieldAssistantSheet::refresh);
    // The starting values against which watchChanges() compares later signals; they must be set
    // before the first signal arrives.
    m_lastConfiguration = m_services.settings.configuration();
    m_lastAccount = m_services.accounts.selectedAccount(AIProvider::chatgpt);
    m_lastReady = ready();
    watchChanges();
    refresh();
    // Needed only for providers reached through an account connection. It comes after
    // watchChanges(), so account changes it sets off are noticed.
    if (m_services.settings.configuration().resolvedProvider().isAccountConnection())
        m_services.accounts.prepare();
    if (m_lastReady)
        m_instruction->setFocus();
}

// Covers a sheet destroyed without passing through done(), for example together with its parent.
FieldAssistantSheet::~FieldAssistantSheet() { m_model.reset(); }

bool FieldAssistantSheet::ready() const
{
    return AssistantReadiness::ready(m_services.settings.configuration(),
                                     m_services.accounts.facts());
}

// False when no request has been made since the last reset, as there is then no baseline to
// compare with.
bool FieldAssistantSheet::stale() const
{
    return m_model.baseline() && *m_model.baseline() != m_text.read();
}

// Starts an action with the state of this moment. The field is read again here, and this text
// becomes the baseline that canApply() and stale() compare with.
void FieldAssistantSheet::request(FieldAIAction action)
{
    // Needed although the buttons are disabled when not ready, because Return in the editor also
    // leads here.
    if (!ready())
        return;
    FieldAIRequest request;
    request.label = m_label;
    request.purpose = m_purpose;
    request.action = action;
    request.instruction = m_instruction->toPlainText();
    request.original = m_text.read();
    request.context = m_context;
    request.profile = m_services.settings.teacherProfile();
    (void)m_model.request(request, m_services.settings.configuration());
    // The returned task is dropped on purpose: the coroutine goes on by itself and reports through
    // changed().
    refresh();
}

void FieldAssistantSheet::fieldChanged() { refresh(); }

// The model checks the field and its own reply, but it does not know of the teacher's edits, so
// the edited text is checked here. Clearing the proposal therefore disables the apply button.
bool FieldAssistantSheet::canApply(const QString &field) const
{
    return m_model.canApply(field) && !m_proposal.trimmed().isEmpty();
}

// Reads everything afresh and can be called at any time, so callers need not say what changed.
void FieldAssistantSheet::refresh()
{
    const bool isReady = ready();
    const bool busy = m_model.busy();
    const AIConfiguration configuration = m_services.settings.configuration();
    const QString field = m_text.read();

    m_service->setVisible(isReady);
    m_service->setText(
        L10n::fmt(u"%@ · %@"_s, configuration.resolvedProvider().label(),
                  AssistantReadiness::modelName(configuration, m_services.settings.models())));
    m_notReady->setVisible(!isReady);
    m_instruction->setReadOnly(busy);
    // Writing needs a request that is not blank, the same rule as in
    // FieldAIRequest::canGenerate().
    m_generate->setEnabled(isReady && !busy && !m_instruction->toPlainText().trimmed().isEmpty());
    const bool hasText = !field.trimmed().isEmpty();
    for (QPushButton *button : m_rework) {
        // Reworking needs existing text, so with an empty or blank field only the writing button
        // remains.
        button->setVisible(hasText);
        button->setEnabled(isReady && !busy);
    }
    m_progress->setVisible(busy);
    m_error->setVisible(m_model.error().has_value());
    m_error->setText(m_model.error().value_or(QString()));
    // A new reply (or a reset) replaces what the teacher edited of the previous one.
    if (m_model.proposal() != m_modelProposal) {
        m_modelProposal = m_model.proposal();
        m_proposal = m_modelProposal;
    }
    // Tests the model's text, not the edited one; otherwise deleting the last character would hide
    // the box the teacher is typing in.
    m_proposalArea->setVisible(!m_modelProposal.isEmpty());
    // Writes only when the texts differ, so a refresh set off by typing leaves the editor alone.
    if (m_proposalField->text() != m_proposal)
        m_proposalField->setText(m_proposal);
    m_staleNote->setVisible(stale());
    m_privacy->setText(AssistantReadiness::fieldPrivacyLine(configuration));
    // Here blanks count as text: a field holding one space is replaced, not inserted into.
    m_apply->setText(field.isEmpty() ? L10n::tr(u"Insérer"_s) : L10n::tr(u"Remplacer"_s));
    m_apply->setEnabled(isReady && canApply(field));
    // The work area takes what its content needs, within its bounds, then scrolls.
    m_work->adjustSize();
    // A content height of 120 gives 190, 300 stays 300 and 900 gives 400.
    m_scroll->setFixedHeight(std::clamp(m_work->sizeHint().height(), 190, 400));
}

// Checks everything again, because the field may have changed since the last refresh set the
// button's state.
void FieldAssistantSheet::apply()
{
    const QString field = m_text.read();
    if (!ready() || !canApply(field))
        return;
    // Must come before the reset, which empties m_proposal by way of changed() and refresh().
    m_text.replace(m_proposal.trimmed());
    m_model.reset();
    accept();
}

void FieldAssistantSheet::openSettings()
{
    QDialog *sheet =
        AssistantWidgets::settingsSheet(this, L10n::tr(u"Réglages"_s), m_services.settingsView,
                                        new QPushButton(L10n::tr(u"Terminé"_s)));
    // Does not wait for the sheet to close; changes made in it arrive through the signals of
    // watchChanges().
    sheet->open();
}

// Keeps the sheet in step with settings and accounts that may change while it is open. A request
// made under conditions that no longer hold is dropped along with its proposal.
void FieldAssistantSheet::watchChanges()
{
    // Acts only on a real change of readiness: becoming ready moves the focus to the request,
    // losing it resets the model. The display is refreshed in either case.
    auto readyMayChange = [this] {
        const bool now = ready();
        if (now != m_lastReady) {
            m_lastReady = now;
            if (now)
                m_instruction->setFocus();
            else
                m_model.reset();
        }
        refresh();
    };
    AISettingsStore &settings = m_services.settings;
    connect(&settings, &AISettingsStore::configurationChanged, this,
            [this, readyMayChange](const AIConfiguration &configuration) {
                // Worked out before m_lastConfiguration is overwritten below, which would hide the
                // difference.
                const bool providerChanged =
                    configuration.resolvedProvider() != m_lastConfiguration.resolvedProvider();
                // Any difference counts, even with the same provider, since the running request
                // holds a copy of the old configuration.
                if (configuration != m_lastConfiguration)
                    m_model.reset();
                m_lastConfiguration = configuration;
                if (providerChanged && configuration.resolvedProvider().isAccountConnection())
                    m_services.accounts.prepare();
                readyMayChange();
            });
    // The list of models affects only the name shown, not readiness, so a refresh is enough.
    connect(&settings, &AISettingsStore::modelsChanged, this, &FieldAssistantSheet::refresh);
    connect(&settings, &AISettingsStore::claudeEnabledChanged, this, readyMayChange);
    connect(&settings, &AISettingsStore::subscriptionServicesChanged, this, readyMayChange);
    connect(&m_services.accounts, &AIAccountStatus::changed, this, [this, readyMayChange] {
        const std::optional<AIAccountInfo> account =
            m_services.accounts.selectedAccount(AIProvider::chatgpt);
        // A change of this account matters to the request only while its provider is the one
        // selected.
        if (account != m_lastAccount &&
            m_services.settings.configuration().resolvedProvider() == AIProvider::chatgpt) {
            // The same account with a usable plan keeps the request, even if other details
            // changed. Signing out, another id or a lost plan resets it.
            const bool same =
                account && m_lastAccount && account->id == m_lastAccount->id && account->canUsePlan;
            if (!same)
                m_model.reset();
        }
        // Stored even when another provider is selected, so a later comparison starts from the
        // latest account.
        m_lastAccount = account;
        readyMayChange();
    });
}

bool FieldAssistantSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_instruction && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // With a modifier, as in Shift+Return, the key goes on to the editor.
        if (isReturn && key->modifiers() == Qt::NoModifier) {
            if (!m_model.busy())
                request(FieldAIAction::write);
            // The key is consumed even when a request is running or the text is blank, so plain
            // Return never adds a line.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting and rejecting both pass through here, so a running request is stopped however the
// dialog is finished.
void FieldAssistantSheet::done(int result)
{
    m_model.reset();
    QDialog::done(result);
}

} // namespace lumetra
