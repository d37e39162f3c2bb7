/*
 * Supplies accessible interfaces for widgets whose default one would say too little. Qt calls the
 * factory when it needs an interface for an object, and the factory picks a class by widget type
 * and, for some, by a dynamic property. The two functions that set such a property first make sure
 * the factory is installed, then discard an interface made too early, so that the next query
 * builds the right one. The interfaces keep no copy of names, values or menu contents: they read
 * them from the widget at each call.
 */
#include "style/StudioAccessibility.h"

#include "model/L10n.h"
#include "style/AccessibleItem.h"
#include "style/BrandMark.h"
#include "style/FA.h"
#include "style/LazyTextField.h"
#include "style/TypeStrip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace lumetra::StudioAccessibility {

namespace {

// An icon says what it stands for once its owner names it; an unnamed one is decoration (the
// button or row around it carries the name).
class Icon : public QAccessibleWidget
{
public:
    explicit Icon(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Graphic)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Marking the unnamed icon invisible lets assistive tools pass over it; naming it later is
        // enough to bring it back, since the state is worked out at each call.
        if (widget()->accessibleName().isEmpty())
            s.invisible = true;
        return s;
    }
};

// Gives the brand mark a spoken name of its own unless its owner has set an accessible name, which
// then wins.
class Mark : public QAccessibleWidget
{
public:
    explicit Mark(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Graphic)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return u"Lumetra"_s;
        return QAccessibleWidget::text(t);
    }
};

class Strip : public QAccessibleWidget
{
public:
    explicit Strip(TypeStrip *w)
        : QAccessibleWidget(w, QAccessible::Graphic)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // The translated default applies only while no accessible name is set, whereas the
        // description below always comes from the current segments.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return L10n::tr(u"Types d’apprentissage"_s);
        if (t == QAccessible::Description)
            return TypeStrip::accessibleSummary(static_cast<TypeStrip *>(widget())->segments());
        return QAccessibleWidget::text(t);
    }
};

// Plain top-level widgets are windows to assistive technologies, named by their title.
class TopLevel : public QAccessibleWidget
{
public:
    explicit TopLevel(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Window)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->windowTitle();
        return QAccessibleWidget::text(t);
    }
};

// Presents the field as a button named by its placeholder, with the text as its value, so an empty
// field still has a name to read. Pressing it goes through activate(), the same entry as a click.
class RestingText : public QAccessibleWidget
{
public:
    explicit RestingText(LazyTextField *w)
        : QAccessibleWidget(w, QAccessible::Button)
    {
    }
    LazyTextField *field() const { return static_cast<LazyTextField *>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return field()->placeholder();
        if (t == QAccessible::Value)
            return field()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        // The press action is offered only when it would do something: not while disabled, nor
        // once editing has begun.
        return field()->isEnabled() && !field()->editing() ? QStringList{pressAction()}
                                                           : QStringList{};
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            field()->activate();
    }
};

// An item of a menu button's menu, read where the button is, as a menu bar's items are.
class MenuButtonItem : public AccessibleItem
{
public:
    MenuButtonItem(QToolButton *button, QAction *action)
        : AccessibleItem(button, QAccessible::MenuItem)
        , m_action(action)
    {
    }
    // The action can be destroyed while an assistive tool still holds this item; the guarded
    // pointer then turns null and the item reports itself invalid.
    bool isValid() const override { return AccessibleItem::isValid() && m_action; }
    // MenuButton::indexOfChild() relies on this being the action, not the button, to find the
    // item's place.
    QObject *object() const override { return m_action; }

protected:
    // The mnemonic marker is dropped from a copy of the text, so "&Open" is read as "Open" and the
    // action keeps its shortcut.
    QString name() const override { return m_action ? m_action->text().remove(u'&') : QString(); }
    bool enabled() const override { return m_action && m_action->isEnabled(); }
    void press() override { m_action->trigger(); }

private:
    QPointer<QAction> m_action;
};

// A button whose whole purpose is its menu (the start window's "Aide"): its items are its
// children, so assistive tools reach them without opening the menu.
class MenuButton : public QAccessibleWidget
{
public:
    explicit MenuButton(QToolButton *button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text().remove(u'&');
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(items().size()); }
    QAccessibleInterface *child(int i) const override
    {
        // value() gives null for an index out of range, which can happen when the menu has shrunk
        // since the caller counted the children.
        QAction *action = items().value(i);
        if (!action)
            return nullptr;
        // The item is looked up by its action rather than its index, because indexes shift when
        // actions are shown or hidden.
        return m_items.item(action, [&] { return new MenuButtonItem(button(), action); });
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A child that does not stand for an action casts to null, which the list never holds, so
        // the result is -1.
        return child ? int(items().indexOf(qobject_cast<QAction *>(child->object()))) : -1;
    }
    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction())
            button()->showMenu();
    }

private:
    QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
    // Builds the list afresh for each call, and the count, child and index methods all go through
    // it so that their numbering agrees. With an action, a separator and another action there are
    // two children, the second at index 1. A button without a menu has none.
    QList<QAction *> items() const
    {
        QList<QAction *> shown;
        if (QMenu *menu = button()->menu()) {
            for (QAction *action : menu->actions()) {
                if (action->isVisible() && !action->isSeparator())
                    shown.append(action);
            }
        }
        return shown;
    }
    mutable AccessibleItems<QAction *> m_items;
};

// Reports the current choice as the value and leaves the name to the base class. Both actions open
// the list, so tools that only know how to press can use it too.
class LabelledPopUp : public QAccessibleWidget
{
public:
    explicit LabelledPopUp(QComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
    }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
};

// Returns a new interface for the widgets handled here and null for the rest, which leaves them to
// Qt's other factories and defaults. The null checks on menus and properties matter: an ordinary
// tool button or combo box must keep its standard interface.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (qobject_cast<FA *>(widget))
        return new Icon(widget);
    if (auto *strip = qobject_cast<TypeStrip *>(widget))
        return new Strip(strip);
    if (auto *button = qobject_cast<QToolButton *>(widget);
        button && button->menu() && button->property("accessibleMenuItems").toBool())
        return new MenuButton(button);
    if (qobject_cast<BrandMark *>(widget))
        return new Mark(widget);
    // The property alone is not enough: a marked widget embedded in another one is not a window
    // and goes on to the tests below.
    if (widget->isWindow() && widget->property("lumetraWindow").toBool())
        return new TopLevel(widget);
    if (auto *field = qobject_cast<LazyTextField *>(widget))
        return new RestingText(field);
    if (auto *box = qobject_cast<QComboBox *>(widget);
        box && box->property("accessibleNameByLabel").toBool())
        return new LabelledPopUp(box);
    return nullptr;
}

} // namespace

void exposeMenuItems(QToolButton *button)
{
    ensureInstalled();
    button->setProperty("accessibleMenuItems", true);
    // An interface made before the property was set would keep hiding the items.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(button);
        made && !made->childCount())
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void nameByLabel(QComboBox *box)
{
    ensureInstalled();
    box->setProperty("accessibleNameByLabel", true);
    // Whatever interface exists is dropped, since nothing in it tells whether it was made before
    // the property was set.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(box))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void ensureInstalled()
{
    // The static initialiser runs on the first call only, so repeated calls do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace lumetra::StudioAccessibility
