/*
 * Shows a title with an icon in three places: as a widget of its own, on a button and on a menu
 * action. The static functions escape the title through menuText, while the widget's label takes
 * it raw.
 */
#include "style/ActionLabel.h"

#include "style/FA.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>

namespace lumetra {

ActionLabel::ActionLabel(const QString &title, const QString &icon, QWidget *parent)
    : QWidget(parent)
    , m_icon(new FA(icon, iconSize, this))
    , m_title(new QLabel(title, this))
{
    // Without this, a title holding markup would be detected and drawn as rich text.
    m_title->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_icon);
    layout->addWidget(m_title);
    setAccessibleName(title);
}

QString menuText(const QString &title)
{
    QString text = title;
    // "Save & Close" becomes "Save && Close", which Qt draws with a single ampersand.
    return text.replace(u'&', QStringLiteral("&&"));
}

QString ActionLabel::title() const { return m_title->text(); }

QString ActionLabel::icon() const { return m_icon->name(); }

void ActionLabel::apply(QAbstractButton &button, const QString &title, const QString &icon)
{
    button.setText(menuText(title));
    button.setIcon(FA::icon(icon));
    button.setIconSize(QSize(FA::side(iconSize), FA::side(iconSize)));
    button.setAccessibleName(title);
}

void ActionLabel::apply(QAction &action, const QString &title, const QString &icon)
{
    action.setText(menuText(title));
    action.setIcon(FA::icon(icon));
}

} // namespace lumetra
