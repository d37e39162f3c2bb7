#pragma once

#include "richtext/MarkdownEditorController.h"

#include <QFrame>
#include <QPointer>

class QButtonGroup;
class QGridLayout;
class QPlainTextEdit;
class QPushButton;

namespace lumetra {

class MarkdownPreview;

// The formula popover: a LaTeX field started from the selected formula, inline or centred
// placement, a live preview of what will be inserted, and the templates of MathPalette. Any way
// of closing it ends the controller's request; only "Insérer" changes the text.
class MathAssistant : public QFrame
{
    Q_OBJECT
public:
    static constexpr int popoverWidth = 580;

    explicit MathAssistant(MarkdownEditorController *controller, QWidget *parent = nullptr);

    void showBelow(QWidget *anchor);

    QString code() const;
    void setCode(const QString &code);
    bool block() const { return m_block; }
    void setBlock(bool block);
    int category() const { return m_category; }
    void setCategory(int category);
    void insertTemplate(const QString &templateCode);
    void insert();

    QPlainTextEdit *codeField() const { return m_code; }
    MarkdownPreview *preview() const { return m_preview; }
    QPushButton *insertButton() const { return m_insert; }
    QList<QPushButton *> templateButtons() const { return m_templates; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void fillTemplates();
    void applyColors();

    QPointer<MarkdownEditorController> m_controller;
    bool m_block = false;
    int m_category = 0;
    QPlainTextEdit *m_code = nullptr;
    MarkdownPreview *m_preview = nullptr;
    QPushButton *m_insert = nullptr;
    QButtonGroup *m_placement = nullptr;
    QButtonGroup *m_categories = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QPushButton *> m_templates;
    bool m_settingPalette = false;
};

} // namespace lumetra
