#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace lumetra {

// Keeps a view that is hidden inside its window (a page of a stack not shown) from rebuilding
// on every change: a request refreshes at once while the view is shown, else marks it stale,
// and a stale view refreshes once, when it or a hidden ancestor is shown again. A view in a
// window not shown yet counts as shown, so a view made and read without a window stays exact.
class RefreshWhenShown : public QObject
{
public:
    RefreshWhenShown(QWidget *view, std::function<void()> refresh);

    void request();
    bool stale() const { return m_stale; }
    // Hidden by itself or by an ancestor up to its window, as a stack hides its other pages.
    static bool hiddenInWindow(const QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch();
    void unwatch();

    QWidget *m_view = nullptr;
    std::function<void()> m_refresh;
    bool m_stale = false;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace lumetra
