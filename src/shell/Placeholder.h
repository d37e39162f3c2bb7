#pragma once

#include <QString>
#include <QWidget>

namespace lumetra {

// Stand-ins for the views that later parts of the application provide.
namespace Placeholder {

// An empty pane.
QWidget *pane(const QString &name, QWidget *parent = nullptr);
// An empty modal sheet with a "Fermer" button.
void sheet(QWidget *parent, const QString &title);
// An empty window of the given title and default size.
QWidget *window(const QString &title, QSize size);

} // namespace Placeholder

} // namespace lumetra
