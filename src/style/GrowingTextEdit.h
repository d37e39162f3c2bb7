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
    int minimumLines() const { return m_minimumLines; }
    int maximumLines() const { return m_maximumLines; }
    // Lines the editor shows without scrolling.
    int visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refit();
    int lineHeight() const;

    int m_minimumLines = 1;
    int m_maximumLines = 1;
    int m_height = 0;
};

} // namespace lumetra
