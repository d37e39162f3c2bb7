#pragma once

#include "richtext/MarkdownAction.h"
#include "richtext/MarkdownEditorController.h"
#include "richtext/views/MathAssistant.h"

#include <QAbstractButton>
#include <QPointer>

namespace lumetra {

// One formatting key: the action's icon, a faint backing that darkens under the pointer, and a
// tooltip naming the shortcut.
class ToolbarKey : public QAbstractButton
{
    Q_OBJECT
public:
    ToolbarKey(MarkdownAction action, QWidget *parent = nullptr);

    MarkdownAction action() const { return m_action; }
    bool hovering() const { return m_hovering; }
    // The backing's opacity of the primary colour.
    qreal backingOpacity() const { return m_hovering ? 0.1 : 0.05; }

    QSize sizeHint() const override { return {30, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    MarkdownAction m_action;
    bool m_hovering = false;
};

// The formatting bar of the expanded editor: the six text keys, the link key, the math key. The
// formula popover hangs from the math key exactly while the controller asks for a formula.
class MarkdownToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit MarkdownToolbar(MarkdownEditorController *controller, QWidget *parent = nullptr);

    ToolbarKey *key(MarkdownAction action) const;
    MathAssistant *mathAssistant() const { return m_assistant; }

private:
    void followMathRequest();

    QPointer<MarkdownEditorController> m_controller;
    QList<ToolbarKey *> m_keys;
    QPointer<MathAssistant> m_assistant;
};

} // namespace lumetra
