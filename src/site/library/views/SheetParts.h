#pragma once

#include "style/StudioStyle.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace lumetra {

// Rows shared by the sync and conflict sheets.
namespace SheetParts {

// The bold title, a stretch and "Fermer", which closes the dialog (as Escape does).
QHBoxLayout *titleRow(const QString &title, QDialog *dialog);
// Wrapped plain text in the secondary colour.
QLabel *secondaryText(const QString &text, TextStyle style, QWidget *parent);
// Red, selectable, hidden until it has a text.
QLabel *errorText(QWidget *parent);

} // namespace SheetParts

} // namespace lumetra
