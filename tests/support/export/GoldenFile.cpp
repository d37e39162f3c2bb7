/*
 * Compares exported bytes with a stored fixture, or rewrites that fixture when the environment
 * asks for it.
 */
#include "support/export/GoldenFile.h"

#include "support/TestEnvironment.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace lumetra::test {

::testing::AssertionResult matchesGolden(const QString &name, const QByteArray &bytes)
{
    const QString relative = u"export/"_s + name;
    // Updating succeeds without comparing, so such a run proves nothing about the bytes.
    if (qEnvironmentVariableIntValue("LUMETRA_UPDATE_GOLDEN") == 1) {
        QFile file(QStringLiteral(LUMETRA_FIXTURES) + u'/' + relative);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ::testing::AssertionFailure() << "cannot write " << relative.toStdString();
        file.write(bytes);
        return ::testing::AssertionSuccess();
    }
    // Empty content counts as missing, so an empty golden file cannot match.
    const QByteArray expected = fixture(relative);
    if (expected.isEmpty())
        return ::testing::AssertionFailure() << "missing golden file " << relative.toStdString();
    if (expected == bytes)
        return ::testing::AssertionSuccess();
    // When one side is a prefix of the other, this stops at the shorter length: "abc" against
    // "abcd" gives 3.
    qsizetype at = 0;
    while (at < expected.size() && at < bytes.size() && expected[at] == bytes[at])
        ++at;
    return ::testing::AssertionFailure()
           << relative.toStdString() << " differs at byte " << at << " (expected "
           << expected.size() << " bytes, got " << bytes.size() << ")";
}

} // namespace lumetra::test
