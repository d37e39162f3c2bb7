#pragma once

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QUuid>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace lumetra {

class AssistantModel;
class ChatBubble;

// The conversation of the assistant panel: what leads it (the empty state), the bubbles of the
// model's lines kept by entry id, what follows them, and the waiting view of a request under
// way. It scrolls to the bottom as lines and drafted moments arrive.
class AssistantConversation : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr auto waitingID = u"assistant-waiting";

    // `leading` goes above the bubbles and `following` under them; both become its children.
    AssistantConversation(AssistantModel &model, QWidget *leading, QWidget *following,
                          QWidget *parent = nullptr);

    QList<ChatBubble *> bubbles() const;
    QWidget *waitingView() const { return m_waiting; }
    QLabel *waitingLine() const { return m_waitingLine; }

private:
    void syncBubbles();
    void refreshWaiting();
    void scrollToBottom();

    AssistantModel &m_model;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_leading = nullptr;
    QHash<QUuid, ChatBubble *> m_bubbles;
    QWidget *m_waiting = nullptr;
    QLabel *m_waitingLine = nullptr;
    QVBoxLayout *m_waitingRows = nullptr;
    QWidget *m_waitingSpinnerRow = nullptr;
    QPointer<QVariantAnimation> m_scrolling;
    qsizetype m_lastMessageCount = 0;
    QStringList m_lastProgressMoments;
};

} // namespace lumetra
