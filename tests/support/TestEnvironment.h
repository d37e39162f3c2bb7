#pragma once

#include <QString>

namespace lumetra::test {

// The temporary folder that stands for HOME during this test process.
QString homeFolder();

// Reads a file under tests/fixtures.
QByteArray fixture(const QString &relativePath);

} // namespace lumetra::test
