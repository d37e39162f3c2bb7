#pragma once

#include <QString>

class QMessageBox;

namespace lumetra {

// Message boxes whose texts carry names and messages from files, the site or other accounts.
namespace PlainMessageBox {

// Gives the box its text and informative text, both shown as plain text. Qt makes the
// informative label when that text is first set, with Qt::AutoText, and the box's text format
// never reaches it: left so, a name holding markup becomes a live link or a local file's image.
// An empty informative text removes that label.
void setTexts(QMessageBox &box, const QString &text, const QString &informativeText = {});
// Replaces the informative text alone; both labels are plain afterwards.
void setInformativeText(QMessageBox &box, const QString &informativeText);

} // namespace PlainMessageBox

} // namespace lumetra
