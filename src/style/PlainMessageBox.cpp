#include "style/PlainMessageBox.h"

#include <QLabel>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace lumetra {

void PlainMessageBox::setTexts(QMessageBox &box, const QString &text,
                               const QString &informativeText)
{
    box.setText(text);
    setInformativeText(box, informativeText);
}

void PlainMessageBox::setInformativeText(QMessageBox &box, const QString &informativeText)
{
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informativeText);
    // Qt 6.4's setTextFormat never reaches this label: it is found by its name, along with any
    // emptied one still waiting for its deletion.
    const QList<QLabel *> labels =
        box.findChildren<QLabel *>(u"qt_msgbox_informativelabel"_s, Qt::FindDirectChildrenOnly);
    for (QLabel *label : labels)
        label->setTextFormat(Qt::PlainText);
}

} // namespace lumetra
