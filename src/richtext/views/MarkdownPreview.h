#pragma once

#include <QString>
#include <QWidget>

namespace lumetra {

class RichWebView;

// The one view that shows a field's Markdown-with-math text, read-only:
// - a blank text (white space and line breaks only) shows `placeholder` in a faint colour;
// - a text without math (RichText::containsMath false) is laid out natively by the design
//   system's NativeMarkdownPreview (one text document, through the process-wide
//   NativeMarkdownCache);
// - a text with math is shown in a passive web page typeset by KaTeX, at least 20 px tall and
//   growing to its content.
// setContent() does nothing when text, font size and placeholder are all unchanged, and a math
// text that changes is swapped into the live page rather than reloaded. The preview never takes
// mouse events away from its owner except on links of the native view. fontSize is in pixels.
//
//     auto *preview = new MarkdownPreview(this);
//     preview->setContent(activity.instructions, 13, placeholderText); // on every refresh
class MarkdownPreview : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Placeholder, Native, Math };

    static constexpr double kMinimumMathHeight = 20;

    explicit MarkdownPreview(QWidget *parent = nullptr);
    MarkdownPreview(const QString &text, double fontSize, const QString &placeholder,
                    QWidget *parent = nullptr);

    void setContent(const QString &text, double fontSize, const QString &placeholder);
    const QString &text() const { return m_text; }
    double fontSize() const { return m_fontSize; }
    const QString &placeholder() const { return m_placeholder; }
    Mode mode() const { return m_mode; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild(bool force);
    void applyMath();

    QString m_text;
    double m_fontSize = 13;
    QString m_placeholder;
    Mode m_mode = Mode::Placeholder;
    bool m_built = false;
    QWidget *m_child = nullptr;
    double m_mathHeight = kMinimumMathHeight;
};

} // namespace lumetra
