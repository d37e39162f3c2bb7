#pragma once

#include "style/SecondaryLabel.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace lumetra {

// Rows shared by the sync and conflict sheets.
namespace SheetRows {

// The bold title, a stretch and "Fermer", which closes the dialog (as Escape does).
QHBoxLayout *titleRow(const QString &title, QDialog *dialog);
// Red, selectable, hidden until it has a text.
QLabel *errorText(QWidget *parent);

} // namespace SheetRows

} // namespace lumetra
