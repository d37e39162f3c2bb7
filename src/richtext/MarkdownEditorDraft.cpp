/*
 * Holds the text being typed apart from the field it belongs to. edit() updates the draft, then
 * refreshes the preview and schedules a delayed write; flush() drops both waits and writes at once
 * if the field differs. fieldChanged() takes in outside changes, with m_lastCommitted, the last
 * text agreed with the field, showing whether local edits exist and serving as the base of the
 * merge.
 */
#include "richtext/MarkdownEditorDraft.h"

#include "model/TextMerge.h"
#include "richtext/RichText.h"

namespace lumetra {

MarkdownEditorDraft::MarkdownEditorDraft(Field field, EditorLayout layout, TaskScheduler &scheduler,
                                         QObject *parent)
    : QObject(parent)
    , m_field(std::move(field))
    , m_layout(layout)
    , m_scheduler(scheduler)
{
    m_draftText = m_field.read();
    m_previewText = m_draftText;
    m_lastCommitted = m_draftText;
}

bool MarkdownEditorDraft::previewWaits(const QString &draft)
{
    // UTF-8 never takes fewer bytes than UTF-16 units: long texts skip the byte count.
    if (draft.size() > immediatePreviewBytes || draft.toUtf8().size() > immediatePreviewBytes)
        return true;
    return RichText::containsMath(draft);
}

void MarkdownEditorDraft::edit(const QString &draft)
{
    if (draft == m_draftText)
        return;
    m_draftText = draft;
    schedulePreview(draft);
    scheduleCommit(draft);
}

void MarkdownEditorDraft::setPreviewText(const QString &text)
{
    if (text == m_previewText)
        return;
    m_previewText = text;
    emit previewTextChanged(text);
}

void MarkdownEditorDraft::schedulePreview(const QString &draft)
{
    m_previewTask.reset();
    if (m_layout == EditorLayout::write || !previewWaits(draft)) {
        setPreviewText(draft);
        return;
    }
    m_previewTask = m_scheduler.after(previewDelay, [this, draft] {
        m_previewTask.reset();
        setPreviewText(draft);
    });
}

void MarkdownEditorDraft::scheduleCommit(const QString &draft)
{
    m_commitTask.reset();
    // Typing back to the committed text leaves no write pending.
    if (draft == m_lastCommitted)
        return;
    m_commitTask = m_scheduler.after(commitDelay, [this] {
        m_commitTask.reset();
        if (m_draftText != m_lastCommitted)
            commitDraft();
    });
}

void MarkdownEditorDraft::commitDraft()
{
    // Set before the write, so that if the field reports this same text through fieldChanged(), it
    // is recognised as our own and ignored.
    m_lastCommitted = m_draftText;
    m_field.write(m_draftText);
}

void MarkdownEditorDraft::flush()
{
    m_previewTask.reset();
    m_commitTask.reset();
    if (m_draftText != m_field.read())
        commitDraft();
}

void MarkdownEditorDraft::fieldChanged(const QString &value)
{
    if (value == m_lastCommitted)
        return;
    // A preview still waiting would bring back the text from before the change.
    m_previewTask.reset();
    // Without local edits there is nothing to merge, and scheduleCommit() merely drops the waiting
    // write, since value is already the committed text.
    if (m_draftText == m_lastCommitted) {
        m_lastCommitted = value;
        m_draftText = value;
        scheduleCommit(value);
        emit draftReplaced(value);
        setPreviewText(value);
        return;
    }
    // The outside version wins a collision; the pending local edits are dropped.
    const QString merged = TextMerge::merge(m_lastCommitted, m_draftText, value).value_or(value);
    // The field already holds value, so it becomes the new base, and a write is scheduled just
    // when the merge kept something local.
    m_lastCommitted = value;
    m_draftText = merged;
    scheduleCommit(merged);
    // The draft is already updated here, so a listener that passes the same text back to edit()
    // causes no further work.
    emit draftReplaced(merged);
    setPreviewText(merged);
}

} // namespace lumetra
