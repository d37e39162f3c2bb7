#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace lumetra {

// Folder colours; their names are the ones exchanged with the web service.
enum class FolderColor { Slate, Teal, Green, Amber, Orange, Rose, Purple };

const QList<FolderColor> &allFolderColors();
QString folderColorName(FolderColor color);
// Trimmed and lower-cased; any unknown name reads as slate.
FolderColor folderColorFromName(const QString &name);
// The display colour of a folder, tinting its icon and pill.
QColor folderDisplayColor(FolderColor color);
// The colour's name as shown in menus ("Ardoise", "Sarcelle"…).
QString folderColorLabel(FolderColor color);

} // namespace lumetra
