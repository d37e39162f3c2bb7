/*
 * Passes a FormulaImages object down the widget tree through a dynamic property, which find()
 * looks up from a widget towards its topmost parent.
 */
#include "richtext/views/WindowFormulas.h"

#include "richtext/FormulaImages.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace lumetra {

namespace {
constexpr char propertyName[] = "lumetraFormulaImages";
}

void WindowFormulas::install(QWidget *ancestor, FormulaImages *images)
{
    // The guarded pointer turns null when the images are deleted, and find() then goes on to the
    // next ancestor.
    ancestor->setProperty(propertyName, QVariant::fromValue(QPointer<QObject>(images)));
}

FormulaImages *WindowFormulas::find(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(propertyName);
        if (value.isValid())
            if (auto *images =
                    qobject_cast<FormulaImages *>(value.value<QPointer<QObject>>().data()))
                return images;
    }
    return nullptr;
}

} // namespace lumetra
