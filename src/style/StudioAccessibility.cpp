#include "style/StudioAccessibility.h"

#include "model/L10n.h"
#include "style/BrandMark.h"
#include "style/FA.h"
#include "style/LazyTextField.h"
#include "style/TypeStrip.h"

#include <QAccessible>
#include <QAccessibleWidget>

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
        if (widget()->accessibleName().isEmpty())
            s.invisible = true;
        return s;
    }
};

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
        return field()->isEnabled() && !field()->editing() ? QStringList{pressAction()}
                                                           : QStringList{};
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            field()->activate();
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (qobject_cast<FA *>(widget))
        return new Icon(widget);
    if (auto *strip = qobject_cast<TypeStrip *>(widget))
        return new Strip(strip);
    if (qobject_cast<BrandMark *>(widget))
        return new Mark(widget);
    if (widget->isWindow() && widget->property("lumetraWindow").toBool())
        return new TopLevel(widget);
    if (auto *field = qobject_cast<LazyTextField *>(widget))
        return new RestingText(field);
    return nullptr;
}

} // namespace

void ensureInstalled()
{
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace lumetra::StudioAccessibility
