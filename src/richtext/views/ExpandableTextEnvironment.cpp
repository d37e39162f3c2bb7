/*
 * Ties an environment to a widget through a dynamic property and finds it again by walking up the
 * parents; the defaults give the plain preview and no editor, presence or collaboration.
 */
#include "richtext/views/ExpandableTextEnvironment.h"

#include "richtext/views/NativeMarkdownPreview.h"

#include <QPointer>
#include <QWidget>

namespace lumetra {

namespace {
constexpr char propertyName[] = "lumetraExpandableTextEnvironment";
}

void ExpandableTextEnvironment::install(QWidget *ancestor, ExpandableTextEnvironment *environment)
{
    // The QPointer does not own the environment and reads as null once it is deleted.
    ancestor->setProperty(propertyName, QVariant::fromValue(QPointer<QObject>(environment)));
}

ExpandableTextEnvironment *ExpandableTextEnvironment::find(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(propertyName);
        // A property whose environment is null or gone is passed over, and the search goes on
        // upwards.
        if (value.isValid())
            if (auto *env = qobject_cast<ExpandableTextEnvironment *>(
                    value.value<QPointer<QObject>>().data()))
                return env;
    }
    return nullptr;
}

MarkdownPreviewView *ExpandableTextEnvironment::createPreview(QWidget *parent)
{
    return new NativeMarkdownPreview(parent);
}

QWidget *ExpandableTextEnvironment::createPresence(const QString &, QWidget *) { return nullptr; }

void ExpandableTextEnvironment::openEditor(ExpandableText &) {}

FieldCollaboration *ExpandableTextEnvironment::collaboration() const { return nullptr; }

} // namespace lumetra
