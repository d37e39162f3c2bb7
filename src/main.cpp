/*
 * Sets the application's identity and icon, builds the LumetraApp from the launch options, hands
 * it the files named on the command line and runs the event loop until exit.
 */
#include "editor/LaunchOptions.h"
#include "shell/FirstPaintProbe.h"
#include "shell/LumetraApp.h"
#include "style/Platform.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Lumetra"_s);
    QCoreApplication::setApplicationName(u"Lumetra"_s);
    QGuiApplication::setDesktopFileName(u"eu.lumetra.Lumetra"_s);
    // QPixmap needs the application object, so this cannot move above it.
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(lumetra::Platform::appIcon())));

    lumetra::FirstPaintProbe::installIfAsked();
    const lumetra::LaunchOptions &options = lumetra::LaunchOptions::current();
    lumetra::LumetraApp lumetraApp(options);
    QStringList files;
    const QStringList arguments = QCoreApplication::arguments();
    // Starts at 1 to skip the program name; arguments beginning with "-" are not files.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(u"-"_s))
            files.append(arguments[i]);
    }
    lumetraApp.start(files);
    return app.exec();
}
