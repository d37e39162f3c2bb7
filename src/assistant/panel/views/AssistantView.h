#pragma once

#include "ai/accounts/AISettingsStore.h"
#include "assistant/engine/AssistantRunGuard.h"
#include "assistant/engine/views/AssistantWidgets.h"
#include "assistant/panel/AssistantDraft.h"
#include "assistant/panel/views/ProposalReview.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QDialog;
class QLabel;
class QPushButton;

namespace lumetra {

class AssistantComposer;
class AssistantConversation;
class AssistantHeader;
class AssistantModel;
class ChatBubble;
class ScenarioBinding;

// The assistant panel of an editor window: the header with the service and model menu, the
// conversation, and the footer with the pending proposal, the composer and the privacy line.
// A reviewed proposal is written through the binding as one undo step. The window may show two
// panels (inspector and pane) over its one model; each keeps its own draft and sheets.
class AssistantView : public QWidget
{
    Q_OBJECT
public:
    // The chosen file paths; none when the teacher cancelled. Throws UserError on failure.
    using ChooseFiles = std::function<std::optional<QStringList>(QWidget *parent)>;

    struct Options
    {
        bool creationMode = false;
        std::function<void()> onApplied;
        ChooseFiles chooseFiles;
        // Reads saved API keys when a creation picks a usable configuration; the keyring's
        // reader when not set.
        AISettingsStore::ReadKey readKey;
    };

    AssistantView(AssistantModel &model, ScenarioBinding &binding, AssistantServices services,
                  Options options, QWidget *parent = nullptr);
    ~AssistantView() override;

    bool ready() const;
    QString modelName() const;
    AssistantDraft &draft() { return m_draft; }

    // The send/stop action of the composer.
    void submit();
    void openSettings();
    void openReview();
    void openAttach();
    // The review's apply action: merge, write as one undo step, confirm, close.
    void applyProposal();

    AssistantHeader *header() const { return m_header; }
    AssistantConversation *conversation() const { return m_conversation; }
    QWidget *emptyState() const { return m_empty; }
    QLabel *notReadySubtitle() const { return m_notReadySubtitle; }
    QList<ChatBubble *> bubbles() const;
    // The documents suggestion under the bubbles.
    QWidget *documentsUnderBubbles() const { return m_documents; }
    QList<QAbstractButton *> suggestionButtons() const { return m_suggestions; }
    QAbstractButton *profileHint() const { return m_profileHint; }
    QWidget *errorRow() const { return m_errorRow; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QWidget *proposalCard() const { return m_proposalCard; }
    QLabel *proposalLabel() const { return m_proposalLabel; }
    QPushButton *previewButton() const { return m_preview; }
    QPushButton *discardButton() const { return m_discard; }
    AssistantComposer *composer() const { return m_composer; }
    QPushButton *connectHint() const { return m_connectHint; }
    QWidget *subscriptionLine() const { return m_subscription; }
    QLabel *privacyLabel() const { return m_privacy; }
    QDialog *settingsSheet() const { return m_settingsSheet; }
    QPushButton *settingsSheetButton() const { return m_settingsDone; }
    ProposalReview *review() const { return m_review; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildFooter();
    QWidget *buildEmptyState();
    QAbstractButton *suggestion(const QString &title, const QString &prompt, const QString &icon,
                                std::function<void()> then = {});
    QAbstractButton *documentsSuggestion();
    void refresh();
    void watchChanges();
    void react(const AssistantRunGuard::Reaction &reaction);

    AssistantModel &m_model;
    ScenarioBinding &m_binding;
    AssistantServices m_services;
    Options m_options;
    AssistantDraft m_draft;
    AssistantRunGuard m_guard;

    AssistantHeader *m_header = nullptr;
    AssistantConversation *m_conversation = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_emptyReady = nullptr;
    QWidget *m_emptyNotReady = nullptr;
    QLabel *m_notReadySubtitle = nullptr;
    QWidget *m_connecting = nullptr;
    QList<QAbstractButton *> m_suggestions;
    QAbstractButton *m_profileHint = nullptr;
    QLabel *m_profileHintLabel = nullptr;
    QWidget *m_documents = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_proposalCard = nullptr;
    QLabel *m_proposalLabel = nullptr;
    QPushButton *m_preview = nullptr;
    QPushButton *m_discard = nullptr;
    AssistantComposer *m_composer = nullptr;
    QPushButton *m_connectHint = nullptr;
    QWidget *m_subscription = nullptr;
    QLabel *m_subscriptionText = nullptr;
    QLabel *m_privacy = nullptr;
    QPointer<QDialog> m_settingsSheet;
    QPushButton *m_settingsDone = nullptr;
    QPointer<ProposalReview> m_review;

    bool m_preparedCreation = false;
};

} // namespace lumetra
