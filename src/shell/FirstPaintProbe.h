#pragma once

#include <QObject>

namespace lumetra {

// Start-up timing for bench/app/startup.sh: with LUMETRA_BENCH_FIRST_PAINT set, the first
// time the start window or a document window has drawn, prints "first-paint <start|editor>
// <nanoseconds since the epoch>" on standard output and quits. Does nothing otherwise.
class FirstPaintProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *variable = "LUMETRA_BENCH_FIRST_PAINT";

    // Installs the probe on the application when the variable is set.
    static void installIfAsked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool m_seen = false;
};

} // namespace lumetra
