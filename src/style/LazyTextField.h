#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace lumetra {

class GrowingTextEdit;

// Inline editable text for places showing many texts at once: plain text at rest, and a real
// text field only while `editing`. A click, keyboard focus or the accessibility action enters
// editing (never while disabled); losing focus leaves it. Keystrokes are reported at once.
class LazyTextField : public QWidget
{
    Q_OBJECT
public:
    LazyTextField(const QString &placeholder, const QFont &font, int minimumEditingLines,
                  int maximumEditingLines, int restingLines, QWidget *parent = nullptr);

    QString placeholder() const { return m_placeholder; }
    QString text() const { return m_text; }
    // Does not report textEdited.
    void setText(const QString &text);
    bool editing() const;
    void setEditing(bool editing);
    // The text field while editing, else null.
    GrowingTextEdit *editor() const;
    // What the resting text shows in `width`: its lines, the last one elided when cut.
    QStringList restingLayout(int width) const;
    // Enters editing as a click would; false when disabled.
    bool activate();
    // A one-line text (a title): Return ends editing as Tab does, and pasted line breaks
    // become spaces. Long text still wraps.
    void setOneLine(bool oneLine) { m_oneLine = oneLine; }
    bool oneLine() const { return m_oneLine; }
    // Draws each resting line of the text (not the placeholder) instead of plain text, with the
    // painter's font and pen already set: for lines whose formulas are shown typeset. The last
    // line comes whole, to be elided at the line's width by the painter, whose text may be
    // narrower than plain text.
    using RestingLinePainter =
        std::function<void(QPainter &painter, const QRect &line, const QString &text, bool elide)>;
    void setRestingLinePainter(RestingLinePainter painter);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

signals:
    void textEdited(const QString &text);
    void editingChanged(bool editing);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateFocusPolicy();
    struct Resting
    {
        int width = -1;
        QStringList lines;
        // The last line before it was elided; null when nothing was cut.
        QString rest;
    };
    Resting layOut(int width) const;
    const Resting &resting(int width) const;

    QString m_placeholder;
    QString m_text;
    QFont m_font;
    int m_minimumEditingLines = 1;
    int m_maximumEditingLines = 1;
    int m_restingLines = 1;
    QPointer<GrowingTextEdit> m_editor;
    RestingLinePainter m_linePainter;
    bool m_leaving = false;
    bool m_oneLine = false;
    // The resting layouts at the last two widths asked, until the text changes: layouts ask
    // for the height at a card's width and at its minimum one in turn.
    mutable Resting m_resting[2];
};

} // namespace lumetra
