#pragma once

#include "style/SecondaryLabel.h"

#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace lumetra {

// An indeterminate bar small enough to sit beside a line of text.
QProgressBar *smallSpinner(QWidget *parent);

// The two rows under a connection form, one of them shown at a time: while connecting, a spinner,
// `connecting` and a cancel button; otherwise the main (default) button on the right.
struct ConnectionRows
{
    QWidget *busy = nullptr;
    QPushButton *cancel = nullptr;
    QWidget *idle = nullptr;
    QPushButton *main = nullptr;
};
ConnectionRows connectionRows(const QString &connecting, QWidget *parent);

} // namespace lumetra
