#pragma once

// One line of this process's /proc status, for the memory checks of tests and benchmarks.
#include <QByteArray>
#include <QFile>

#include <cstring>

namespace lumetra::test {

// The value of `field` ("VmRSS:", "VmHWM:", "VmSize:") in kB; -1 when it cannot be read.
inline long statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace lumetra::test
