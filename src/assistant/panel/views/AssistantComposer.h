#pragma once

#include "assistant/engine/AssistantDocument.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace lumetra {

class AssistantDraft;
class AssistantPromptEditor;
class CircleButton;

// The message input at the foot of the panel: the documents waiting to go with the next message,
// the attach button, the prompt editor and the send button, which stops a running request. The
// panel feeds it the conversation's state and acts on its requests.
class AssistantComposer : public QWidget
{
    Q_OBJECT
public:
    explicit AssistantComposer(AssistantDraft &draft, QWidget *parent = nullptr);

    void setBusy(bool busy);
    void setReady(bool ready);
    void setAttachments(const QList<AssistantDocument> &attachments);

    bool busy() const { return m_busy; }
    // Ready, and some visible text or a pending document.
    bool canSend() const;
    QString placeholder() const;

    AssistantPromptEditor *editor() const { return m_editor; }
    CircleButton *attachButton() const { return m_attach; }
    CircleButton *sendButton() const { return m_send; }
    // The remove buttons of the chips, in attachment order.
    QList<QWidget *> chipRemoveButtons() const { return m_removeButtons; }
    QStringList chipNames() const;

    // The file URLs among `urls`, in order; the drop is refused (false) while busy or without one.
    bool dropURLs(const QList<QUrl> &urls);

signals:
    // The send button, Return in the editor, or Ctrl+Return: the panel sends or stops.
    void submitRequested();
    void attachRequested();
    void removeRequested(const AssistantDocument &document);
    void filesDropped(const QList<QUrl> &files);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    QWidget *chip(const AssistantDocument &document);

    AssistantDraft &m_draft;
    bool m_busy = false;
    bool m_ready = false;
    QList<AssistantDocument> m_attachments;
    QScrollArea *m_chips = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QList<QWidget *> m_removeButtons;
    AssistantPromptEditor *m_editor = nullptr;
    CircleButton *m_attach = nullptr;
    CircleButton *m_send = nullptr;
};

} // namespace lumetra
