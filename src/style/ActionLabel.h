#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QAction;
class QLabel;

namespace lumetra {

class FA;

// A button's or menu action's text that shows a title as given: Qt reads "&" as a mnemonic mark.
QString menuText(const QString &title);

// A title with a 12-point icon, for buttons and menus; the title is shown as given.
class ActionLabel : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal iconSize = 12;

    ActionLabel(const QString &title, const QString &icon, QWidget *parent = nullptr);

    QString title() const;
    QString icon() const;

    // The same label on a button or a menu action.
    static void apply(QAbstractButton &button, const QString &title, const QString &icon);
    static void apply(QAction &action, const QString &title, const QString &icon);

private:
    FA *m_icon = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace lumetra
