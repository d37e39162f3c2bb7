/*
 * Builds a throwaway home, points the environment at it, then creates the Qt application and runs
 * the tests. The order matters: libraries and child processes take these variables from the
 * environment, so they must be set before anything reads them.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#ifdef LUMETRA_TEST_WIDGETS
#include <QApplication>
#else
#include <QGuiApplication>
#endif

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lumetra::test {
extern QString g_home;
}

// `home` is declared before the application and so outlives it: the folder goes only after the
// application's post routines have run.
int main(int argc, char **argv)
{
    // Tests never touch the user's files, settings, keyring or trash.
    QTemporaryDir home;
    const QByteArray root = QFile::encodeName(home.path());
    for (const char *sub : {"config", "data", "cache", "runtime"})
        QDir().mkpath(home.path() + u'/' + QString::fromLatin1(sub));
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", QByteArray(root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", QByteArray(root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", QByteArray(root + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", QByteArray(root + "/runtime").constData(), 1);
    // The XDG rules want the runtime folder open to its owner alone, and Qt warns otherwise.
    QFile::setPermissions(home.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Secrets go to libsecret's file backend, never to a keyring of the user.
    if (!getenv("SECRET_BACKEND")) {
        // A backend already chosen in the environment is kept, and its path and password are then
        // left alone too.
        setenv("SECRET_BACKEND", "file", 1);
        setenv("SECRET_FILE_TEST_PATH", QByteArray(root + "/keyring").constData(), 1);
        setenv("SECRET_FILE_TEST_PASSWORD", "lumetra-tests", 1);
    }
    // Without a chosen platform, no display is needed.
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Chromium, inside Qt WebEngine, refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    lumetra::test::g_home = home.path();

    // Web views need contexts shared before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef LUMETRA_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("Lumetra"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumetra"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
