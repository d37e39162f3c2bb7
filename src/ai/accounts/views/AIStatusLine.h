#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace lumetra {

class FA;

// The outcome of the last connection attempt: a warning in red for a failure, else a notice in the
// secondary colour. The text can be selected and copied. Hidden while there is no text.
class AIStatusLine : public QWidget
{
    Q_OBJECT
public:
    explicit AIStatusLine(QWidget *parent = nullptr);

    void display(const std::optional<QString> &text, bool failure);
    QString text() const;
    bool failure() const { return m_failure; }
    QString iconName() const;

    // The failure red of the palette in force.
    static QColor failureColor(const QWidget *widget);

private:
    FA *m_icon = nullptr;
    QLabel *m_label = nullptr;
    bool m_failure = false;
};

} // namespace lumetra
