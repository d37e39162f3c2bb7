#include "model/L10n.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"Lumetra"_s);
    QCoreApplication::setApplicationName(u"Lumetra"_s);
    QMainWindow window;
    window.setWindowTitle(u"Lumetra"_s);
    window.setCentralWidget(new QLabel(lumetra::L10n::tr(u"Lumetra"_s)));
    window.resize(980, 628);
    window.show();
    return app.exec();
}
