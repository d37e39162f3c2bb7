#pragma once

#include "richtext/MarkdownEditorDraft.h"

#include <QDialog>
#include <QVariant>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace lumetra {

class MarkdownEditorController;
class MarkdownEditorHooks;
class MarkdownPreview;
class MarkdownTextView;
class MarkdownToolbar;
class RichWebView;
class SegmentedPicker;

// The expanded editor of one Markdown field: toolbar, text and live preview in the layout chosen
// for every editor. It edits a private draft (MarkdownEditorDraft) and writes it to the field
// once per pause in typing and when it closes, however it closes.
class MarkdownEditorSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr qreal editorFontSize = 15;
    static constexpr qreal previewFontSize = 14.5;
    // Beyond this many UTF-16 units the preview is one scrolling page: native labels for such
    // a text take seconds to lay out.
    static constexpr qsizetype longPreviewLength = 20'000;

    // `onDone` runs after "Terminé" has written the draft; the default accepts the dialog.
    MarkdownEditorSheet(const QString &label, MarkdownEditorDraft::Field text,
                        const QVariant &aiPurpose = {},
                        const std::optional<QString> &collaborationField = std::nullopt,
                        std::function<void()> onDone = {}, MarkdownEditorHooks *hooks = nullptr,
                        TaskScheduler &scheduler = TaskScheduler::timers(),
                        QWidget *parent = nullptr);
    ~MarkdownEditorSheet() override;

    // The field's value changed from outside while the editor is open.
    void fieldChanged(const QString &value);
    void flush();
    void setLayout(EditorLayout layout);
    EditorLayout layout() const { return m_draft->layout(); }

    MarkdownEditorDraft *draft() const { return m_draft; }
    MarkdownEditorController *controller() const { return m_controller; }
    MarkdownTextView *textView() const { return m_textView; }
    MarkdownToolbar *toolbar() const { return m_toolbar; }
    MarkdownPreview *preview() const { return m_preview; }
    // Null until a long draft is previewed.
    RichWebView *longPreview() const { return m_longPreview; }
    QWidget *editorPane() const { return m_editorPane; }
    QWidget *previewPane() const { return m_previewPane; }
    SegmentedPicker *layoutPicker() const { return m_layoutPicker; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *helpButton() const { return m_help; }

public slots:
    void done(int result) override;

protected:
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLayout();
    void showPreview();
    void applyColors();

    MarkdownEditorController *m_controller = nullptr;
    MarkdownEditorDraft *m_draft = nullptr;
    MarkdownEditorHooks *m_hooks = nullptr;
    std::function<void()> m_onDone;
    MarkdownTextView *m_textView = nullptr;
    MarkdownToolbar *m_toolbar = nullptr;
    MarkdownPreview *m_preview = nullptr;
    QWidget *m_editorPane = nullptr;
    QWidget *m_previewPane = nullptr;
    QScrollArea *m_previewScroll = nullptr;
    RichWebView *m_longPreview = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_reminder = nullptr;
    QWidget *m_info = nullptr;
    SegmentedPicker *m_layoutPicker = nullptr;
    QPushButton *m_done = nullptr;
    QPushButton *m_help = nullptr;
    bool m_styling = false;
};

} // namespace lumetra
