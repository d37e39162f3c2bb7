#pragma once

#include <QObject>
#include <QVariant>

#include <optional>

class QWidget;

namespace lumetra {

class ExpandableText;
class MarkdownPreviewView;

// The field being edited in a window's collaboration presence.
class FieldCollaboration
{
public:
    virtual ~FieldCollaboration() = default;
    virtual std::optional<QString> editingField() const = 0;
    // A new value is sent to the co-editors at once.
    virtual void setEditingField(const std::optional<QString> &field) = 0;
};

// What a window hands down to the expandable texts it shows: the Markdown view at rest, the
// expanded editor, the presence of co-editors. Installed on any ancestor widget.
class ExpandableTextEnvironment : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static void install(QWidget *ancestor, ExpandableTextEnvironment *environment);
    // The nearest environment installed on `widget` or one of its ancestors.
    static ExpandableTextEnvironment *find(const QWidget *widget);

    // The default is NativeMarkdownPreview.
    virtual MarkdownPreviewView *createPreview(QWidget *parent);
    // Names the co-editors writing in `field`; null shows nothing.
    virtual QWidget *createPresence(const QString &field, QWidget *parent);
    // Shows the expanded editor over the window for `field`, which it writes through
    // ExpandableText::edit and closes with setExpanded(false).
    virtual void openEditor(ExpandableText &field);
    virtual FieldCollaboration *collaboration() const;
};

} // namespace lumetra
