#pragma once

#include <QWidget>

class QLineEdit;
class QVariantAnimation;

namespace lumetra {

class GrowingTextEdit;

// The labelled text field of forms and sheets: one line, or 2 to 20 lines when `multiline`.
// The label is the placeholder and the accessible name; every keystroke is reported.
class StudioField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumLines = 20;
    static constexpr int minimumMultilineLines = 2;
    static constexpr qreal cornerRadius = 9;

    StudioField(const QString &label, bool multiline = false, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString text() const;
    // Does not report textEdited.
    void setText(const QString &text);
    bool focused() const { return m_focused; }
    qreal focusRingOpacity() const { return m_ringOpacity; }
    QWidget *editor() const;

signals:
    void textEdited(const QString &text);
    void focusedChanged(bool focused);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setFocused(bool focused);

    QString m_label;
    bool m_multiline = false;
    QLineEdit *m_line = nullptr;
    GrowingTextEdit *m_area = nullptr;
    bool m_focused = false;
    bool m_settingText = false;
    qreal m_ringOpacity = 0;
    QVariantAnimation *m_ring = nullptr;
};

} // namespace lumetra
