/*
 * Keeps the home path that the test program's main sets, and reads fixtures from a folder fixed at
 * compile time.
 */
#include "support/TestEnvironment.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace lumetra::test {

QString g_home;

QString homeFolder() { return g_home; }

QByteArray fixture(const QString &relativePath)
{
    QFile file(QStringLiteral(LUMETRA_FIXTURES_DIR) + u'/' + relativePath);
    // An unreadable file looks like an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace lumetra::test
