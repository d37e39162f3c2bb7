#pragma once

#include "app/style/MarkdownPreviewView.h"

#include <QTextDocument>

namespace lumetra {

// Markdown drawn from a QTextDocument (CommonMark with GitHub tables and task lists); no widget
// of its own per paragraph and no web view.
class DocumentMarkdownPreview : public MarkdownPreviewView
{
    Q_OBJECT
public:
    explicit DocumentMarkdownPreview(QWidget *parent = nullptr);

    void showMarkdown(const QString &markdown, qreal pixelSize, const QString &placeholder) override;
    const QTextDocument &document() const { return m_document; }
    int renders() const { return m_renders; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    mutable QTextDocument m_document;
    int m_renders = 0;
};

} // namespace lumetra
