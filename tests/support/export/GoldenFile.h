#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace lumetra::test {

// Compares bytes with tests/fixtures/export/<name>; LUMETRA_UPDATE_GOLDEN=1 rewrites the file.
::testing::AssertionResult matchesGolden(const QString &name, const QByteArray &bytes);

} // namespace lumetra::test
