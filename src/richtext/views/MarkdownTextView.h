#pragma once

#include "richtext/MarkdownEditSurface.h"
#include "richtext/MarkdownEditorController.h"

#include <QPlainTextEdit>
#include <QPointer>

namespace lumetra {

// The editing surface of the expanded editor: plain text bound to a draft, formatting shortcuts
// and list continuation through the controller, a placeholder while empty. The bound text set
// from outside keeps the caret where it belongs.
class MarkdownTextView : public QPlainTextEdit, public MarkdownEditSurface
{
    Q_OBJECT
public:
    static constexpr int horizontalInset = 8;
    static constexpr int verticalInset = 10;

    MarkdownTextView(MarkdownEditorController *controller, const QString &placeholder,
                     qreal fontSize, QWidget *parent = nullptr);
    ~MarkdownTextView() override;

    MarkdownEditorController *controller() const { return m_controller; }
    // The binding's value: when it differs from what is shown, only the changed stretch is
    // replaced (the undo history survives) and the selection is shifted over it.
    void setBoundText(const QString &text);

    QString text() const override;
    TextRange selection() const override;
    bool replace(TextRange range, const QString &replacement, TextRange selection) override;
    void focus() override;

signals:
    // Typed or formatted by the user, never for setBoundText.
    void textEdited(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onTextChanged();
    void applyColors();

    QPointer<MarkdownEditorController> m_controller;
    QString m_bound;
    bool m_settingBound = false;
    bool m_focusOnAppear = true;
    bool m_settingPalette = false;
};

} // namespace lumetra
