#pragma once

#include "richtext/FormulaImages.h"
#include "richtext/RichText.h"
#include "richtext/views/MarkdownPreviewView.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTextDocument>

class QTextCharFormat;
class QTextCursor;

namespace lumetra {

// The field text's Markdown, parsed by the rich-text grammar and drawn from one QTextDocument:
// no widget per paragraph and no web view. Formulas are images from the FormulaImages its window
// hands down (WindowFormulas), showing their source until typeset or without any; quotes are
// inset behind a bar.
// A click on a link opens it in the user's browser or mail client (http, https and mailto
// only); every other click goes on to the owner.
class NativeMarkdownPreview : public MarkdownPreviewView
{
    Q_OBJECT
public:
    explicit NativeMarkdownPreview(QWidget *parent = nullptr);

    void showMarkdown(const QString &markdown, qreal pixelSize,
                      const QString &placeholder) override;
    const QTextDocument &document() const { return m_document; }
    int renders() const { return m_renders; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void rebuild();
    // Null outside a window that hands formulas down.
    FormulaImages *formulaImages();
    void insertStyled(QTextCursor &cursor, const RichText::Styled &styled,
                      const QTextCharFormat &base, qreal pixelSize);
    bool insertFormula(QTextCursor &cursor, const QString &source, bool display,
                       const QTextCharFormat &format, qreal pixelSize);
    void layOut(int width) const;
    qreal formulasBottom() const;
    QString anchorAt(const QPointF &position) const;

    static constexpr qsizetype maximumHeights = 8;

    mutable QTextDocument m_document;
    // Heights by width for the text shown.
    mutable QHash<int, int> m_heights;
    QString m_markdown;
    QString m_placeholder;
    qreal m_pixelSize = 13;
    int m_renders = 0;
    QString m_pressedLink;
    QPointer<FormulaImages> m_formulas;
    // Formulas shown as source until typeset; the text is built again when one is ready.
    QSet<FormulaImageKey> m_waitingFor;
    // A formula was shown as written because no window's images were found.
    bool m_formulasUnreached = false;
    int m_formulaNames = 0;
    // How far the deepest formula shown hangs below its line.
    qreal m_deepestFormula = 0;
};

} // namespace lumetra
