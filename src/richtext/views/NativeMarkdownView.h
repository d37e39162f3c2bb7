#pragma once

#include "richtext/RenderedMarkdownBlock.h"

#include <QList>
#include <QWidget>

namespace lumetra {

// Lays out rendered Markdown blocks (see NativeMarkdownCache) with native widgets: paragraphs,
// headings, lists with aligned markers, quotes with a leading bar, and math as its source.
// fontSize is in pixels, like the web previews' CSS pixels. The widget takes the full width it
// is given and its height follows the wrapped text. Links open in the user's browser or mail
// client (http, https and mailto only).
class NativeMarkdownView : public QWidget
{
    Q_OBJECT

public:
    explicit NativeMarkdownView(QWidget *parent = nullptr);

    void setRendered(const QList<RenderedMarkdownBlock> &rendered, double fontSize);
    const QList<RenderedMarkdownBlock> &rendered() const { return m_rendered; }
    double fontSize() const { return m_fontSize; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    QWidget *blockView(const RenderedMarkdownBlock &block);

    QList<RenderedMarkdownBlock> m_rendered;
    double m_fontSize = 13;
};

} // namespace lumetra
