#pragma once

#include <QWidget>

namespace lumetra {

// A native view of Markdown at rest. The rich-text views provide the full renderer through
// ExpandableTextEnvironment; NativeMarkdownPreview is the one used when none is given.
class MarkdownPreviewView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    // `placeholder` is shown when the Markdown renders to nothing.
    virtual void showMarkdown(const QString &markdown, qreal pixelSize,
                              const QString &placeholder) = 0;
};

} // namespace lumetra
