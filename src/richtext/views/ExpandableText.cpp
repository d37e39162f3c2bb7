/*
 * Shows a Markdown text at rest, as a one-line prompt when it is blank and as a rendered preview
 * otherwise, and turns a click, a key press, the header button or an accessibility action into
 * setExpanded(true). Both setText and edit go through refreshContent, which picks the page of the
 * stack and renders again when what is shown has changed. The preview and the presence widget
 * depend on the environment found on the ancestors, so each show checks whether it is still the
 * same one. setExpanded updates the collaboration session and emits its signal before it asks the
 * environment for an editor.
 */
#include "richtext/views/ExpandableText.h"

#include "model/L10n.h"
#include "richtext/views/ExpandableTextEnvironment.h"
#include "richtext/views/NativeMarkdownPreview.h"
#include "style/FocusRing.h"
#include "style/IconButton.h"
#include "style/StudioAccessibility.h"
#include "style/StudioStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The rounded, lightly tinted area of the content.
class ContentArea : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = StudioStyle::field(StudioStyle::appearanceOf(palette()));
        // Scales the alpha the colour already has instead of setting it: a fill at 0.5 becomes
        // 0.3, an opaque one 0.6.
        fill.setAlphaF(fill.alphaF() * 0.6f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), ExpandableText::cornerRadius,
                            ExpandableText::cornerRadius);
        p.fillPath(path, fill);
        // Drawn after the fill, so that the tint does not cover the ring.
        if (hasFocus())
            FocusRing::paint(p, QRectF(rect()), ExpandableText::cornerRadius, palette());
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        // paintEvent reads hasFocus(), so the ring appears or goes only with a repaint.
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }
};

// The one-line prompt. A stacked layout asks every page for its height at each pass, and a label
// lays its text out again for each answer; one line is as tall at any width.
class PromptLabel : public QLabel
{
public:
    using QLabel::QLabel;
    int heightForWidth(int) const override { return sizeHint().height(); }
};

// Lies over the whole content so that a click opens the editor instead of reaching the preview.
class ClickCatcher : public QWidget
{
public:
    ClickCatcher(QWidget *parent, std::function<void()> onClick)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Accepting the press keeps it from going on to the parent and makes this widget receive the
    // matching release, where the click is decided.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the content and released outside does nothing, as with a
        // button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// Presents the content area to assistive tools as one button. Name and value are asked of the
// owner at each query, so they follow the text and the context without being pushed here.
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
    QAccessibleInterface *child(int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return m_owner->accessibleLabel();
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
        // Takes the same way as a click, so pressing while the editor is already open changes
        // nothing.
        if (action == pressAction())
            m_owner->setExpanded(true);
    }

private:
    ExpandableText *m_owner;
};

// Qt offers a factory objects of every kind. Both the object name and the parent's type must
// match, and null leaves the object to the other factories.
QAccessibleInterface *expandableFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->objectName() == u"ExpandableTextContent"_s)
        if (auto *owner = qobject_cast<ExpandableText *>(widget->parentWidget()))
            return new ExpandableContent(widget, owner);
    return nullptr;
}

} // namespace

ExpandableText::ExpandableText(const QString &label, const QVariant &aiPurpose,
                               const std::optional<QString> &focus, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_aiPurpose(aiPurpose)
    , m_focus(focus)
{
    // The static runs the lambda at the first construction only, so the factory is installed once
    // however many fields are made.
    static const bool accessible = [] {
        QAccessible::installFactory(&expandableFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_header = new QWidget(this);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    m_title = new QLabel(label, m_header);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(StudioStyle::font(TextStyle::Subheadline, QFont::Medium));
    header->addWidget(m_title);
    header->addStretch(1);
    m_expandButton = new IconButton(
        L10n::fmt(u"Agrandir et modifier : %@"_s, label), u"expand"_s, 10,
        [this] { setExpanded(true); }, m_header);
    header->addWidget(m_expandButton);
    column->addWidget(m_header);

    m_content = new ContentArea(this);
    // expandableFactory looks for this very name; changed here alone, the content would lose its
    // accessible button.
    m_content->setObjectName(u"ExpandableTextContent"_s);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(10, 10, 10, 10);
    auto *stackHolder = new QWidget(m_content);
    m_stack = new QStackedLayout(stackHolder);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_empty = new PromptLabel(L10n::tr(u"Cliquer pour rédiger"_s), stackHolder);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setFont(StudioStyle::font(TextStyle::Callout));
    m_stack->addWidget(m_empty);
    contentLayout->addWidget(stackHolder);
    column->addWidget(m_content);
    m_content->setFocusPolicy(Qt::TabFocus);
    m_content->setAccessibleName(label);
    m_content->setAccessibleDescription(L10n::tr(u"Ouvre l’éditeur agrandi"_s));
    // The catcher is in no layout: eventFilter gives it the content's size at each resize.
    m_catcher = new ClickCatcher(m_content, [this] { setExpanded(true); });
    m_content->installEventFilter(this);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    applyTextColors();
    // The text is still empty, so this selects the prompt and makes no preview yet.
    refreshContent();
}

// Reads the field's own palette but writes to the two labels only, so the PaletteChange that leads
// here is not raised again on the field.
void ExpandableText::applyTextColors()
{
    const Appearance a = StudioStyle::appearanceOf(palette());
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, StudioStyle::secondary(a));
    m_title->setPalette(title);
    QPalette prompt = m_empty->palette();
    // Secondary, not tertiary: the prompt is text and must read at 4.5:1.
    prompt.setColor(QPalette::WindowText, StudioStyle::secondary(a));
    m_empty->setPalette(prompt);
}

void ExpandableText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTextColors();
}

// The value and the view are up to date before the signal goes out, so a slot that reads text()
// gets the new one. An equal text stops at the first test and emits nothing.
void ExpandableText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    refreshContent();
    emit textChanged(text);
}

// A listener may write the value back through setText: m_text already holds it, so that call
// returns at once and no loop starts.
void ExpandableText::edit(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    refreshContent();
    emit textEdited(text);
}

bool ExpandableText::isEmpty() const { return m_text.trimmed().isEmpty(); }

void ExpandableText::setAccessibleContext(const QString &context)
{
    if (context == m_context)
        return;
    m_context = context;
    m_content->setAccessibleName(accessibleLabel());
    m_expandButton->setAccessibleDescription(context);
}

QString ExpandableText::accessibleLabel() const
{
    return m_context.isEmpty() ? m_label : L10n::fmt(u"%@ · %@"_s, m_label, m_context);
}

QString ExpandableText::accessibleValue() const { return isEmpty() ? L10n::tr(u"Vide"_s) : m_text; }

ExpandableTextEnvironment *ExpandableText::environment() const
{
    return ExpandableTextEnvironment::find(this);
}

// By the time of a show the field normally has its ancestors. Every later show passes here too,
// which catches a field moved under another environment.
void ExpandableText::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ensureEnvironmentViews();
}

// Brings the preview and the presence widget in line with the environment found now. Finding none
// is a valid result, so m_viewsMade is needed to tell "made without an environment" from "not made
// yet"; both leave m_viewsMadeFor null.
void ExpandableText::ensureEnvironmentViews()
{
    ExpandableTextEnvironment *env = environment();
    if (m_viewsMade && env == m_viewsMadeFor)
        return;
    m_viewsMade = true;
    m_viewsMadeFor = env;
    // A preview made for this environment before the first show stays: made again, it was laid
    // out twice, and the one dropped a turn later laid its card out again once more.
    const bool previewKept = m_preview && m_previewMadeFor == env;
    if (m_preview && !previewKept) {
        m_stack->removeWidget(m_preview);
        // Taken out of the stack now but deleted only when control is back in the event loop. The
        // null pointer is what makes refreshContent create the next preview.
        m_preview->deleteLater();
        m_preview = nullptr;
    }
    if (m_presence) {
        m_presence->deleteLater();
        m_presence = nullptr;
    }
    if (env && m_focus) {
        m_presence = env->createPresence(*m_focus, m_header);
        if (m_presence) {
            m_presence->setContentsMargins(4, 0, 0, 0);
            // Index 1 is right after the title and before the stretch, so the presence stays
            // beside the title and the button at the far end.
            static_cast<QHBoxLayout *>(m_header->layout())->insertWidget(1, m_presence);
        }
    }
    // m_shown describes what the dropped preview displayed. Left in place, it would equal the
    // unchanged text and the new preview would stay unrendered.
    if (!previewKept)
        m_shown.reset();
    refreshContent();
}

void ExpandableText::refreshContent()
{
    m_content->setAccessibleDescription(L10n::tr(u"Ouvre l’éditeur agrandi"_s));
    // The preview and m_shown are kept while the prompt is up: going from "x" to blank and back to
    // "x" renders once and then only switches pages.
    if (isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    if (!m_preview) {
        // Before the first show, the environment of the ancestors the field already has.
        ExpandableTextEnvironment *env = m_viewsMade ? m_viewsMadeFor.data() : environment();
        // Remembered so that ensureEnvironmentViews can tell at the first show whether this
        // preview may stay.
        m_previewMadeFor = env;
        m_preview = env ? env->createPreview(m_stack->parentWidget()) : nullptr;
        // Reached without an environment and also when the environment returns null, so m_preview
        // is set from here on.
        if (!m_preview)
            m_preview = new NativeMarkdownPreview(m_stack->parentWidget());
        m_stack->addWidget(m_preview);
    }
    // Rendering may be costly (math): only when what is shown changes.
    const Shown now{m_text, L10n::tr(u"Rien à afficher."_s)};
    if (m_shown != now) {
        m_preview->showMarkdown(now.text, previewPixelSize, now.placeholder);
        m_shown = now;
    }
    m_stack->setCurrentWidget(m_preview);
    m_catcher->raise();
}

// Watches the content area for two things: its size, which the catcher has to follow, and the keys
// that press a button. A handled key returns true and goes no further; a resize is passed on so
// that the content still gets it.
bool ExpandableText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content) {
        if (event->type() == QEvent::Resize)
            m_catcher->setGeometry(m_content->rect());
        else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                setExpanded(true);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Repeated calls with the same state are dropped, so a second click cannot open a second editor.
// Closing sends the signal and releases the collaboration field, but the editor is not called.
void ExpandableText::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    updateCollaboration(expanded);
    emit expandedChanged(expanded);
    if (expanded)
        if (ExpandableTextEnvironment *env = environment())
            env->openEditor(*this);
}

// Does nothing for a field without a focus name or a window without a session. Example: "notes"
// opens and is set, then "title" opens and is set; closing "notes" finds "title" in the session
// and leaves it. Since m_focus holds a value here, a session with no field being edited does not
// match either.
void ExpandableText::updateCollaboration(bool expanded)
{
    ExpandableTextEnvironment *env = environment();
    FieldCollaboration *session = env ? env->collaboration() : nullptr;
    if (!m_focus || !session)
        return;
    if (expanded)
        session->setEditingField(*m_focus);
    else if (session->editingField() == m_focus)
        // Another field may have taken the focus meanwhile; it keeps it.
        session->setEditingField(std::nullopt);
}

} // namespace lumetra
