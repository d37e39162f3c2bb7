/*
 * Builds the help menu's items and the message boxes for updates and for the application's
 * details. Menu actions change the shared help state or start a check, then leave the opening of
 * windows to the callback they are given, which may be empty. The updater answers by signal, so
 * the box with its result is set up before the check starts.
 */
#include "welcome/views/HelpCommands.h"

#include "model/L10n.h"
#include "richtext/RichWebCoordinator.h"
#include "style/PlainMessageBox.h"
#include "welcome/AppUpdater.h"
#include "welcome/HelpCenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace lumetra {

// The bar owns the menu returned, so the caller must not delete it.
QMenu *HelpCommands::install(QMenuBar *bar, HelpCenter &help,
                             std::function<void(const QString &)> openWindow)
{
    QMenu *menu = bar->addMenu(L10n::tr(u"Aide"_s));
    menu->setObjectName(u"helpMenu"_s);
    fill(menu, help, std::move(openWindow));
    return menu;
}

void HelpCommands::fill(QMenu *menu, HelpCenter &center,
                        std::function<void(const QString &)> openWindow)
{
    // The topic is set before the window opens, so a window created by the callback already finds
    // it. The help centre is captured by reference and must outlive the menu's actions; the
    // callback is copied.
    auto showTopic = [&center, openWindow](HelpTopic topic) {
        center.show(topic);
        if (openWindow)
            openWindow(u"help"_s);
    };
    QAction *help = menu->addAction(L10n::tr(u"Aide de Lumetra"_s));
    help->setShortcut(QKeySequence::HelpContents);
    // Leaves the topic as it is, so the window returns to the last one shown. The menu is the
    // connection's context here and below, which ends the connection when the menu is destroyed.
    QObject::connect(help, &QAction::triggered, menu, [openWindow] {
        if (openWindow)
            openWindow(u"help"_s);
    });
    menu->addSeparator();
    const QList<HelpTopic> legal = HelpTopics::legal();
    for (HelpTopic topic : HelpTopics::all()) {
        // Legal topics are held back for the last group, after the licence item, so that none
        // appears twice.
        if (legal.contains(topic))
            continue;
        QAction *item = menu->addAction(HelpTopics::title(topic));
        QObject::connect(item, &QAction::triggered, menu, [showTopic, topic] { showTopic(topic); });
    }
    menu->addSeparator();
    QAction *licence = menu->addAction(L10n::tr(u"Licence et crédits"_s));
    QObject::connect(licence, &QAction::triggered, menu, [openWindow] {
        if (openWindow)
            openWindow(u"license"_s);
    });
    for (HelpTopic topic : legal) {
        QAction *item = menu->addAction(HelpTopics::title(topic));
        QObject::connect(item, &QAction::triggered, menu, [showTopic, topic] { showTopic(topic); });
    }
}

void AppUpdateCommands::install(QMenu *menu, AppUpdater &updater, QWidget *window,
                                std::function<void(const QString &)> openWindow)
{
    menu->addSeparator();
    QAction *about = menu->addAction(L10n::tr(u"À propos de Lumetra"_s));
    about->setMenuRole(QAction::AboutRole);
    // The window may be gone when an action is triggered; the guarded pointer is then null and the
    // box opens without a parent.
    QPointer<QWidget> parent(window);
    QObject::connect(about, &QAction::triggered, menu,
                     [parent, openWindow] { showAbout(parent, openWindow); });
    QAction *check = menu->addAction(L10n::tr(u"Rechercher les mises à jour…"_s));
    check->setObjectName(u"checkForUpdates"_s);
    // The signal reports changes only, so the present state has to be read once here.
    check->setEnabled(updater.canCheckForUpdates());
    QObject::connect(&updater, &AppUpdater::canCheckForUpdatesChanged, check, &QAction::setEnabled);
    // Connected before the check starts, so even an answer given during the call is received, and
    // for one answer only, or each further check would add another box. With the window as
    // context, closing it for good drops the answer; if it is already gone at the click, the
    // updater takes its place. The updater itself must outlive the menu.
    QObject::connect(check, &QAction::triggered, menu, [&updater, parent] {
        // Only the window that asked shows the answer.
        QObject::connect(
            &updater, &AppUpdater::finished,
            parent.data() ? static_cast<QObject *>(parent.data()) : &updater,
            [parent](const UpdateCheck &result) {
                QMessageBox box(parent);
                box.setWindowTitle(L10n::tr(u"Mises à jour"_s));
                PlainMessageBox::setTexts(box, result.message);
                box.setIcon(result.outcome == UpdateCheck::Outcome::failed
                                ? QMessageBox::Warning
                                : QMessageBox::Information);
                // Stays null unless a newer version was announced and its page is an address that
                // may be opened outside; the test after exec() relies on that.
                QPushButton *download = nullptr;
                if (result.outcome == UpdateCheck::Outcome::available &&
                    RichWebCoordinator::opensExternally(result.feed.page))
                    download = box.addButton(L10n::tr(u"Ouvrir la page de téléchargement"_s),
                                             QMessageBox::AcceptRole);
                box.addButton(L10n::tr(u"OK"_s), QMessageBox::RejectRole);
                box.exec();
                if (download && box.clickedButton() == download)
                    QDesktopServices::openUrl(result.feed.page);
            },
            Qt::SingleShotConnection);
        updater.checkForUpdates();
    });
}

void AppUpdateCommands::showAbout(QWidget *parent,
                                  const std::function<void(const QString &)> &openWindow)
{
    QMessageBox box(parent);
    box.setWindowTitle(L10n::tr(u"À propos de Lumetra"_s));
    box.setIconPixmap(QIcon(u":/AppIcon.png"_s).pixmap(72, 72));
    // The version set on the application comes first; the build's constant serves when none was
    // set.
    const QString version = QCoreApplication::applicationVersion().isEmpty()
                                ? QStringLiteral(LUMETRA_VERSION)
                                : QCoreApplication::applicationVersion();
    PlainMessageBox::setTexts(
        box, u"Lumetra"_s,
        L10n::fmt(u"Version %@"_s, version) + u"\n\n"_s +
            L10n::tr(u"Concevez vos scénarios pédagogiques"_s) + u"\n\n"_s +
            L10n::tr(u"© 2026 Les développeurs de Lumetra. Logiciel libre sous licence MIT."_s));
    QPushButton *credits =
        box.addButton(L10n::tr(u"Licence et crédits"_s), QMessageBox::ActionRole);
    box.addButton(L10n::tr(u"OK"_s), QMessageBox::AcceptRole);
    box.exec();
    // Read once exec() has returned, so the licence window opens after the modal box has closed
    // and is not blocked by it.
    if (box.clickedButton() == credits && openWindow)
        openWindow(u"license"_s);
}

} // namespace lumetra
