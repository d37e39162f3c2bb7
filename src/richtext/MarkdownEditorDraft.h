#pragma once

#include "richtext/EditorLayout.h"
#include "richtext/TaskScheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace lumetra {

// The expanded editor's private copy of one field: the draft being typed, the text its preview
// shows, and what was last written to or received from the field. Writes to the field are
// coalesced to one per pause in typing; a change of the field made meanwhile is merged in.
class MarkdownEditorDraft : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds previewDelay{120};
    static constexpr std::chrono::milliseconds commitDelay{300};
    // Drafts up to this many UTF-8 bytes, without math, preview at every keystroke.
    static constexpr qsizetype immediatePreviewBytes = 2000;

    struct Field
    {
        std::function<QString()> read;
        std::function<void(const QString &)> write;
    };

    MarkdownEditorDraft(Field field, EditorLayout layout,
                        TaskScheduler &scheduler = TaskScheduler::timers(),
                        QObject *parent = nullptr);

    const QString &draftText() const { return m_draftText; }
    const QString &previewText() const { return m_previewText; }
    const QString &lastCommitted() const { return m_lastCommitted; }
    EditorLayout layout() const { return m_layout; }
    void setLayout(EditorLayout layout) { m_layout = layout; }
    bool previewPending() const { return bool(m_previewTask); }
    bool commitPending() const { return bool(m_commitTask); }

    // The user changed the draft.
    void edit(const QString &draft);
    // The field's value changed from outside while the editor is open.
    void fieldChanged(const QString &value);
    // Cancels both pending tasks and writes the draft to the field now when it differs.
    void flush();

    // Whether a draft previews only after a pause: long, or holding math.
    static bool previewWaits(const QString &draft);

signals:
    // Only for replacements from outside; the user's own edits are not echoed.
    void draftReplaced(const QString &draft);
    void previewTextChanged(const QString &preview);

private:
    void schedulePreview(const QString &draft);
    void scheduleCommit(const QString &draft);
    void setPreviewText(const QString &text);
    void commitDraft();

    Field m_field;
    EditorLayout m_layout = EditorLayout::split;
    TaskScheduler &m_scheduler;
    QString m_draftText;
    QString m_previewText;
    QString m_lastCommitted;
    std::unique_ptr<DelayedTask> m_previewTask;
    std::unique_ptr<DelayedTask> m_commitTask;
};

} // namespace lumetra
