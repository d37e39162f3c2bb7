#pragma once

#include <QTextEdit>

namespace lumetra {

// A frameless plain-text editor whose height follows its text between a minimum and a maximum
// number of lines; past the maximum it scrolls.
class GrowingTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    GrowingTextEdit(int minimumLines, int maximumLines, QWidget *parent = nullptr);

    void setLineLimits(int minimumLines, int maximumLines);
    // Lines the editor shows without scrolling.
    int visibleLines() const;
    // One paragraph only: Return and Enter are not typed but reported by returnPressed, and line
    // breaks in pasted or dropped text become spaces. Wrapping still shows several lines.
    void setOneParagraph(bool one) { m_oneParagraph = one; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void returnPressed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void refit();
    int lineHeight() const;

    int m_minimumLines = 1;
    int m_maximumLines = 1;
    int m_height = 0;
    bool m_oneParagraph = false;
};

} // namespace lumetra
