#pragma once

#include <functional>

class QMenu;
class QMenuBar;
class QString;
class QWidget;

namespace lumetra {

class AppUpdater;
class HelpCenter;

// The Help menu: the help window, each topic, the licence and credits window and the legal
// topics. A topic is shown on the help centre given; `openWindow` opens a window by identifier.
namespace HelpCommands {
QMenu *install(QMenuBar *bar, HelpCenter &help, std::function<void(const QString &)> openWindow);
// The same items in a menu of the caller's (the start window's help button).
void fill(QMenu *menu, HelpCenter &center, std::function<void(const QString &)> openWindow);
} // namespace HelpCommands

// "À propos de Lumetra" and "Rechercher les mises à jour…", added to a menu (the Help menu: this
// desktop has no application menu). The check item is enabled while the updater can check.
namespace AppUpdateCommands {
void install(QMenu *menu, AppUpdater &updater, QWidget *window,
             std::function<void(const QString &)> openWindow);
// The About panel.
void showAbout(QWidget *parent, const std::function<void(const QString &)> &openWindow);
} // namespace AppUpdateCommands

} // namespace lumetra
