#pragma once

#include "ai/clients/AIAccountStatus.h"
#include "ai/clients/AIConfiguration.h"
#include "assistant/engine/FieldAIAction.h"
#include "assistant/engine/FieldAIContext.h"
#include "assistant/engine/FieldAIPurpose.h"
#include "assistant/engine/FieldAssistantModel.h"
#include "assistant/engine/views/AssistantWidgets.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace lumetra {

class StudioField;

using FieldAssistantServices = AssistantServices;

// The field's text as the field assistant sees it: read it, or replace it with a proposal.
struct FieldText
{
    std::function<QString()> read;
    std::function<void(const QString &)> replace;
};

// The sheet in which the model writes or reworks one field: an instruction, one request at a
// time, the proposal (editable), and "Insérer"/"Remplacer" while the field still holds the text
// the model saw.
class FieldAssistantSheet : public QDialog
{
    Q_OBJECT
public:
    struct Options
    {
        // The model's generator; the provider client when absent.
        FieldAssistantModel::Generate generate;
    };

    FieldAssistantSheet(const QString &label, FieldText text, const FieldAIPurpose &purpose,
                        const FieldAIContext &context, FieldAssistantServices services,
                        Options options = {}, QWidget *parent = nullptr);
    ~FieldAssistantSheet() override;

    bool ready() const;
    // The field changed since the request of the shown proposal.
    bool stale() const;
    void request(FieldAIAction action);
    // Refreshes what depends on the field's text (the field changed behind the sheet).
    void fieldChanged();
    // The model's rule, applied to the proposal as the teacher edited it.
    bool canApply(const QString &field) const;
    const QString &proposal() const { return m_proposal; }

    const FieldAIContext &context() const { return m_context; }
    FieldAssistantModel &model() { return m_model; }
    QLabel *serviceLine() const { return m_service; }
    QWidget *notReadyRow() const { return m_notReady; }
    QPlainTextEdit *instructionField() const { return m_instruction; }
    QPushButton *generateButton() const { return m_generate; }
    QList<QPushButton *> reworkButtons() const { return m_rework; }
    QWidget *progressRow() const { return m_progress; }
    QLabel *errorLabel() const { return m_error; }
    QWidget *proposalArea() const { return m_proposalArea; }
    StudioField *proposalField() const { return m_proposalField; }
    QLabel *staleNote() const { return m_staleNote; }
    QLabel *privacyLabel() const { return m_privacy; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *applyButton() const { return m_apply; }

    static QString placeholder(const FieldAIPurpose &purpose);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void refresh();
    void apply();
    void openSettings();
    void watchChanges();

    QString m_label;
    FieldText m_text;
    FieldAIPurpose m_purpose;
    FieldAIContext m_context;
    FieldAssistantServices m_services;
    Options m_options;
    FieldAssistantModel m_model;

    QWidget *m_work = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_service = nullptr;
    QWidget *m_notReady = nullptr;
    QPlainTextEdit *m_instruction = nullptr;
    QPushButton *m_generate = nullptr;
    QList<QPushButton *> m_rework;
    QWidget *m_progress = nullptr;
    QPushButton *m_stop = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_proposalArea = nullptr;
    StudioField *m_proposalField = nullptr;
    QLabel *m_staleNote = nullptr;
    QLabel *m_privacy = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;

    // The proposal as edited in the sheet, and the model's reply it started from.
    QString m_proposal;
    QString m_modelProposal;
    bool m_lastReady = false;
    AIConfiguration m_lastConfiguration;
    std::optional<AIAccountInfo> m_lastAccount;
};

} // namespace lumetra
