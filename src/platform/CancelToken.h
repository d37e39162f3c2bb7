#pragma once

#include <QObject>

namespace lumetra {

// A caller's stop request, shared by every step of one operation. Main-thread object.
class CancelToken : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // Throws CancellationError once cancelled.
    void check() const;

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

} // namespace lumetra
