#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace lumetra {

// Makes a window or sheet open with no text field focused: when the window is shown, and each
// time it becomes active, the focus is taken away unless the user is already typing in a field.
class InitialFocusReset : public QObject
{
    Q_OBJECT

public:
    // Watches `window` and lives as long as it does.
    static InitialFocusReset *install(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit InitialFocusReset(QWidget *window);
    void reset();

    QPointer<QWidget> m_window;
};

} // namespace lumetra
