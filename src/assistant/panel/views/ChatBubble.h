#pragma once

#include "assistant/panel/ChatEntry.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace lumetra {

// One line of the conversation: the teacher's on the trailing side in the accent colour with the
// names of the documents sent above it, every other role on the leading side on a light tint.
// A long text is shortened, with a toggle to see it whole.
class ChatBubble : public QWidget
{
    Q_OBJECT
public:
    // Texts longer than this, in user-perceived characters, are shortened to previewLimit.
    static constexpr qsizetype shortenAbove = 1500;
    static constexpr qsizetype previewLimit = 900;
    // Width kept free beside every bubble.
    static constexpr int freeSide = 40;

    explicit ChatBubble(const ChatEntry &message, QWidget *parent = nullptr);

    const ChatEntry &message() const { return m_message; }
    bool teacher() const { return m_teacher; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    QLabel *textLabel() const { return m_text; }
    // Null for a text short enough to show whole.
    QPushButton *lengthToggle() const { return m_toggle; }
    QStringList chipTexts() const;
    QWidget *bubble() const { return m_bubble; }

    // Counted in grapheme clusters.
    static qsizetype characterCount(const QString &text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int chipSpacing = 4;
    static constexpr int columnSpacing = 6;

    void refresh();
    int bubbleWidth(int width) const;
    void place();

    ChatEntry m_message;
    bool m_teacher = false;
    bool m_expanded = false;
    qsizetype m_length = 0;
    QWidget *m_bubble = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_toggle = nullptr;
    QList<QLabel *> m_chips;
    QList<QWidget *> m_chipBoxes;
};

} // namespace lumetra
