#pragma once

// What a label shows, read the way a screen reader reads it: markup in a label that renders it
// comes back as its plain text, so a name from the site that was rendered differs from the name.
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QString>

namespace lumetra::test {

inline QString renderedText(const QLabel *label)
{
    QAccessibleInterface *shown =
        QAccessible::queryAccessibleInterface(const_cast<QLabel *>(label));
    return shown ? shown->text(QAccessible::Name) : QString();
}

// The two labels of a message box, by the names Qt gives them; an emptied informative label
// lingers until its deletion, before the one that replaced it.
inline const QLabel *messageLabel(const QMessageBox *box)
{
    return box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
}
inline const QLabel *informativeLabel(const QMessageBox *box)
{
    const QList<QLabel *> labels =
        box->findChildren<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    return labels.isEmpty() ? nullptr : labels.last();
}

// True when both labels are plain and show exactly what they were given.
inline bool showsPlainTexts(const QMessageBox *box)
{
    QList<QLabel *> labels =
        box->findChildren<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    labels.append(box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")));
    for (const QLabel *label : labels) {
        if (label && (label->textFormat() != Qt::PlainText || renderedText(label) != label->text()))
            return false;
    }
    return messageLabel(box) != nullptr;
}

} // namespace lumetra::test
