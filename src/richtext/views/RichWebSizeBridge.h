#pragma once

#include <QObject>
#include <QVariant>

#include <functional>

namespace lumetra {

// The page's "size" channel: registered on the page's web channel and reached from the page as
// window.webkit.messageHandlers.size.postMessage(height) through an injected shim.
class RichWebSizeBridge : public QObject
{
    Q_OBJECT

public:
    explicit RichWebSizeBridge(std::function<void(const QVariant &)> target, QObject *parent);
    Q_INVOKABLE void report(const QVariant &height);

private:
    std::function<void(const QVariant &)> m_target;
};

} // namespace lumetra
