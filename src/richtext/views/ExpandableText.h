#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedLayout;

namespace lumetra {

class ExpandableTextEnvironment;
class IconButton;
class MarkdownPreviewView;

// The Markdown field of cards and panels: its label, a rendered preview at rest, and the
// expanded editor on a click anywhere on the content or on the expand button. While expanded,
// the window's collaboration presence names `focus` as the field being edited.
class ExpandableText : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal previewPixelSize = 13.5;
    static constexpr qreal cornerRadius = 9;

    // `aiPurpose` is handed to the editor as it is; `focus` is the collaboration field name.
    ExpandableText(const QString &label, const QVariant &aiPurpose = {},
                   const std::optional<QString> &focus = std::nullopt, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    // Where the field sits, for a screen reader: a board has one "Description" per card.
    void setAccessibleContext(const QString &context);
    // The label, with the context when there is one.
    QString accessibleLabel() const;
    QVariant aiPurpose() const { return m_aiPurpose; }
    std::optional<QString> focus() const { return m_focus; }
    QString text() const { return m_text; }
    // The caller's value; reports textChanged, not textEdited.
    void setText(const QString &text);
    // A change made by the user (in the editor): applied and reported.
    void edit(const QString &text);
    // True when the text is blank once white space and line breaks are trimmed.
    bool isEmpty() const;

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    // The environment in use: the one found on an ancestor.
    ExpandableTextEnvironment *environment() const;

    QWidget *content() const { return m_content; }
    MarkdownPreviewView *preview() const { return m_preview; }
    QWidget *presence() const { return m_presence; }
    IconButton *expandButton() const { return m_expandButton; }
    QString accessibleValue() const;

signals:
    void textEdited(const QString &text);
    // The value changed from outside (an undo, a merge, another view), for an open editor.
    void textChanged(const QString &text);
    void expandedChanged(bool expanded);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshContent();
    void applyTextColors();
    void ensureEnvironmentViews();
    void updateCollaboration(bool expanded);

    QString m_label;
    QString m_context;
    QVariant m_aiPurpose;
    std::optional<QString> m_focus;
    QString m_text;
    bool m_expanded = false;
    QPointer<ExpandableTextEnvironment> m_viewsMadeFor;
    bool m_viewsMade = false;
    // The environment the preview was made for (null: the default preview).
    QPointer<ExpandableTextEnvironment> m_previewMadeFor;

    QLabel *m_title = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_presence = nullptr;
    IconButton *m_expandButton = nullptr;
    QWidget *m_content = nullptr;
    QStackedLayout *m_stack = nullptr;
    QLabel *m_empty = nullptr;
    MarkdownPreviewView *m_preview = nullptr;
    QWidget *m_catcher = nullptr;
    struct Shown
    {
        QString text;
        QString placeholder;
        bool operator==(const Shown &) const = default;
    };
    std::optional<Shown> m_shown;
};

} // namespace lumetra
