/*
 * Builds bare Qt widgets: a named child pane, a modal dialog that blocks until dismissed, and a
 * titled top-level window.
 */
#include "shell/Placeholder.h"

#include "model/L10n.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

QWidget *Placeholder::pane(const QString &name, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

void Placeholder::sheet(QWidget *parent, const QString &title)
{
    // The dialog lives on the stack because exec() returns only once it is closed, so nothing
    // outlives the call.
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.resize(560, 360);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addStretch(1);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(L10n::tr(u"Fermer"_s), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}

QWidget *Placeholder::window(const QString &title, QSize size)
{
    // Created without a parent and not shown, so the caller must do both the showing and the
    // deleting.
    auto *window = new QWidget();
    window->setWindowTitle(title);
    window->resize(size);
    return window;
}

} // namespace lumetra
