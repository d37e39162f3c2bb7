/*
 * Gives assistive technologies a fitting view of custom widgets that Qt would otherwise present as
 * plain QWidgets. A single factory registered with QAccessible picks an interface class by the
 * widget's type. The interfaces keep no text of their own: they read it from the widget when
 * asked, and turn a press action into a call on that widget.
 */
#include "app/style/StudioAccessibility.h"

#include "app/style/BrandMark.h"
#include "app/style/ExpandableText.h"
#include "app/style/FA.h"
#include "app/style/LazyTextField.h"
#include "app/style/TypeStrip.h"

#include <QAccessible>
#include <QAccessibleWidget>

using namespace Qt::StringLiterals;

namespace lumetra::StudioAccessibility {

namespace {

class Decorative : public QAccessibleWidget
{
public:
    explicit Decorative(QWidget *w)
        : QAccessibleWidget(w, QAccessible::NoRole)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Only the accessible state says invisible; the widget is still painted on screen.
        s.invisible = true;
        return s;
    }
};

class RestingText : public QAccessibleWidget
{
public:
    explicit RestingText(LazyTextField *w)
        : QAccessibleWidget(w, QAccessible::Button)
    {
    }
    // The cast holds because the constructor accepts nothing but a LazyTextField.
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
        // The press action is offered only at rest: a disabled field, or one already being edited,
        // lists no action.
        return field()->isEnabled() && !field()->editing() ? QStringList{pressAction()}
                                                           : QStringList{};
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            field()->activate();
    }
};

class ExpandableContent : public QAccessibleWidget
{
public:
    ExpandableContent(QWidget *content, ExpandableText *owner)
        : QAccessibleWidget(content, QAccessible::Button)
        , m_owner(owner)
    {
    }
    // Children are ignored: the content is one element.
    int childCount() const override { return 0; }
    // Must agree with childCount(): with a count of 0 there is no valid index to return a child
    // for.
    QAccessibleInterface *child(int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return m_owner->label();
        case QAccessible::Value:
            return m_owner->accessibleValue();
        case QAccessible::Description:
            return widget()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        // Press only ever expands; pressing again while expanded does not collapse the text.
        if (action == pressAction())
            m_owner->setExpanded(true);
    }

private:
    // Not owned: the factory passes the content's parent widget.
    ExpandableText *m_owner;
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (qobject_cast<FA *>(widget) || qobject_cast<TypeStrip *>(widget) ||
        qobject_cast<BrandMark *>(widget))
        return new Decorative(widget);
    if (auto *field = qobject_cast<LazyTextField *>(widget))
        return new RestingText(field);
    // The content has no type of its own to test, so it is recognised by object name together with
    // an ExpandableText parent. Renaming the object would silently bring back Qt's default view.
    if (widget->objectName() == u"ExpandableTextContent"_s)
        if (auto *owner = qobject_cast<ExpandableText *>(widget->parentWidget()))
            return new ExpandableContent(widget, owner);
    // Null means "not handled here", and Qt goes on to its other factories.
    return nullptr;
}

} // namespace

void ensureInstalled()
{
    // The initialiser of a function-local static runs once, so later calls do not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace lumetra::StudioAccessibility
