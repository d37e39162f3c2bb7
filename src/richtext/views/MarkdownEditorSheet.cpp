/*
 * Builds the expanded editor and keeps its text view, draft and preview in step. Typing goes from
 * the text view to m_draft, which signals when the preview text changes, and showPreview() then
 * renders it in native labels or, for long texts, a web view. A draft replaced from outside
 * travels the other way, into the text view. The layout held by the draft decides which panes are
 * visible. Each way of closing passes through flush(), so pending text reaches the field before
 * the sheet goes.
 */
#include "richtext/views/MarkdownEditorSheet.h"

#include "model/L10n.h"
#include "richtext/MarkdownEditorController.h"
#include "richtext/RichText.h"
#include "richtext/views/MarkdownEditorHooks.h"
#include "richtext/views/MarkdownPreview.h"
#include "richtext/views/MarkdownTextView.h"
#include "richtext/views/MarkdownToolbar.h"
#include "richtext/views/RichWebView.h"
#include "richtext/views/SegmentedPicker.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWebEnginePage>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The rounded backing of the two panes: surface and hairline for the text, faint field colour
// for the preview.
class Pane : public QWidget
{
public:
    Pane(bool editor, QWidget *parent)
        : QWidget(parent)
        , m_editor(editor)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Appearance a = StudioStyle::appearanceOf(palette());
        QPainterPath path;
        // Half a pixel in on each side puts the 1-wide hairline on pixel centres, inside the
        // widget: a width of 100 is drawn from 0.5 to 99.5.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        path.addRoundedRect(r, 12, 12);
        if (m_editor) {
            p.fillPath(path, StudioStyle::surface(a));
            p.setPen(QPen(StudioStyle::line(a), 1));
            p.drawPath(path);
        } else {
            QColor fill = StudioStyle::field(a);
            fill.setAlphaF(fill.alphaF() * 0.5f);
            p.fillPath(path, fill);
        }
    }

private:
    bool m_editor;
};

QString previewPlaceholder() { return L10n::tr(u"L’aperçu apparaîtra ici."_s); }

} // namespace

MarkdownEditorSheet::MarkdownEditorSheet(const QString &label, MarkdownEditorDraft::Field text,
                                         const QVariant &aiPurpose,
                                         const std::optional<QString> &collaborationField,
                                         std::function<void()> onDone, MarkdownEditorHooks *hooks,
                                         TaskScheduler &scheduler, QWidget *parent)
    : QDialog(parent)
    , m_hooks(hooks ? hooks : &MarkdownEditorHooks::none())
    , m_onDone(std::move(onDone))
{
    setWindowTitle(label);
    setMinimumSize(760, 480);
    resize(1000, 640);
    m_controller = new MarkdownEditorController(this);
    // Made before the widgets, because the layout picker and the text view take their first state
    // from it.
    m_draft = new MarkdownEditorDraft(std::move(text), EditorLayouts::stored(), scheduler, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(label, this);
    // Plain text shows a label that happens to contain tags as it was written.
    title->setTextFormat(Qt::PlainText);
    title->setFont(StudioStyle::font(TextStyle::Title2, QFont::Bold));
    titleRow->addWidget(title, 0, Qt::AlignBottom);
    titleRow->addStretch(1);
    if (aiPurpose.isValid()) {
        // These closures use m_textView, which is created further down, so a hook may keep them
        // but must not call replace while it is still making the button.
        const MarkdownEditorHooks::Draft draft{[this] { return m_draft->draftText(); },
                                               [this](const QString &proposal) {
                                                   // The proposal goes to the view and to the draft
                                                   // together, so both hold the same text.
                                                   m_textView->setBoundText(proposal);
                                                   m_draft->edit(proposal);
                                               }};
        if (QWidget *ai = m_hooks->createFieldAIButton(label, draft, aiPurpose, this))
            titleRow->addWidget(ai, 0, Qt::AlignBottom);
    }
    m_layoutPicker = new SegmentedPicker(this);
    m_layoutPicker->setAccessibleName(L10n::tr(u"Affichage"_s));
    for (EditorLayout l : EditorLayouts::allCases())
        m_layoutPicker->addSegment(EditorLayouts::title(l), EditorLayouts::symbol(l));
    // The enum value serves as the segment index, and the handler below maps an index back through
    // allCases(); the enum's values and the order of that list must therefore agree. The first
    // selection is set before the connection, so it does not count as a change of layout.
    m_layoutPicker->setCurrent(int(m_draft->layout()));
    connect(m_layoutPicker, &SegmentedPicker::selected, this,
            [this](int index) { setLayout(EditorLayouts::allCases().value(index)); });
    titleRow->addWidget(m_layoutPicker, 0, Qt::AlignBottom);
    column->addLayout(titleRow);

    if (collaborationField)
        if (QWidget *banner = m_hooks->createCollaborationBanner(*collaborationField, this))
            column->addWidget(banner);

    m_toolbar = new MarkdownToolbar(m_controller, this);
    column->addWidget(m_toolbar);

    auto *editing = new QHBoxLayout;
    editing->setSpacing(12);
    m_editorPane = new Pane(true, this);
    auto *editorLayout = new QVBoxLayout(m_editorPane);
    editorLayout->setContentsMargins(1, 1, 1, 1);
    m_textView = new MarkdownTextView(m_controller, label, editorFontSize, m_editorPane);
    m_textView->setBoundText(m_draft->draftText());
    // Without this, the first undo could take back the loading of the text and leave the editor
    // empty.
    m_textView->document()->clearUndoRedoStacks();
    editorLayout->addWidget(m_textView);
    editing->addWidget(m_editorPane, 1);

    m_previewPane = new Pane(false, this);
    auto *previewLayout = new QVBoxLayout(m_previewPane);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    m_previewScroll = new QScrollArea(m_previewPane);
    m_previewScroll->setFrameShape(QFrame::NoFrame);
    m_previewScroll->setWidgetResizable(true);
    m_previewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport, the scroll area and the holder all leave their background unpainted so that
    // the pane's rounded fill shows through.
    m_previewScroll->viewport()->setAutoFillBackground(false);
    m_previewScroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    auto *previewHolder = new QWidget;
    previewHolder->setAutoFillBackground(false);
    auto *holderLayout = new QVBoxLayout(previewHolder);
    holderLayout->setContentsMargins(14, 14, 14, 14);
    m_preview = new MarkdownPreview(previewHolder);
    holderLayout->addWidget(m_preview);
    // Takes up the spare height, so a short preview stays at the top.
    holderLayout->addStretch(1);
    m_previewScroll->setWidget(previewHolder);
    previewLayout->addWidget(m_previewScroll);
    m_badge = new QLabel(L10n::tr(u"Aperçu"_s), m_previewPane);
    m_badge->setFont(StudioStyle::font(TextStyle::Caption, QFont::DemiBold));
    m_badge->setContentsMargins(8, 8, 8, 8);
    // The badge lies over the preview's corner; clicks and scrolling there must reach what is
    // beneath it.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The badge belongs to no layout, so eventFilter() places it again whenever the pane is
    // resized.
    m_previewPane->installEventFilter(this);
    editing->addWidget(m_previewPane, 1);
    column->addLayout(editing, 1);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(10);
    auto *info = new FA(u"info"_s, 13, this);
    m_info = info;
    footer->addWidget(info, 0, Qt::AlignVCenter);
    m_reminder = new QLabel(L10n::tr(u"Markdown : **gras**, *italique*, ## titre, - liste, > "
                                     u"citation, [lien](https://…). LaTeX : $…$ ou $$…$$."_s),
                            this);
    // The reminder quotes Markdown signs, which are to be shown literally.
    m_reminder->setTextFormat(Qt::PlainText);
    m_reminder->setWordWrap(true);
    m_reminder->setFont(StudioStyle::font(TextStyle::Caption));
    // Room for two lines at most, with 2 pixels to spare.
    m_reminder->setMaximumHeight(2 * m_reminder->fontMetrics().lineSpacing() + 2);
    // A wrapping label asks for little width; the reminder reads best on one line.
    m_reminder->setMinimumWidth(
        std::min(m_reminder->fontMetrics().horizontalAdvance(m_reminder->text()) + 4, 560));
    footer->addWidget(m_reminder, 0);
    m_help = new QPushButton(L10n::tr(u"Aide"_s), this);
    m_help->setFlat(true);
    m_help->setCursor(Qt::PointingHandCursor);
    m_help->setFont(StudioStyle::font(TextStyle::Caption));
    // Buttons in a dialog are auto-default, so with the focus here Enter would open the help
    // instead of pressing the default button.
    m_help->setAutoDefault(false);
    connect(m_help, &QPushButton::clicked, this,
            [this] { m_hooks->openHelp(u"formatting"_s, u"mise-en-forme"_s); });
    footer->addWidget(m_help);
    footer->addStretch(1);
    auto *doneBox = new QWidget(this);
    auto *doneLayout = new QHBoxLayout(doneBox);
    doneLayout->setContentsMargins(0, 0, 0, 0);
    m_done = new QPushButton(L10n::tr(u"Terminé"_s), doneBox);
    m_done->setDefault(true);
    doneLayout->addWidget(m_done);
    // A given m_onDone replaces accept(): the sheet then stays open unless that callback closes
    // it.
    connect(m_done, &QPushButton::clicked, this, [this] {
        flush();
        if (m_onDone)
            m_onDone();
        else
            accept();
    });
    footer->addWidget(doneBox);
    column->addLayout(footer);
    studioButtons(doneBox, true);

    // Connected only after the initial text is in place, so that loading it is not taken for an
    // edit.
    connect(m_textView, &MarkdownTextView::textEdited, m_draft, &MarkdownEditorDraft::edit);
    connect(m_draft, &MarkdownEditorDraft::draftReplaced, m_textView,
            &MarkdownTextView::setBoundText);
    connect(m_draft, &MarkdownEditorDraft::previewTextChanged, this,
            &MarkdownEditorSheet::showPreview);
    applyColors();
    // Comes last, since it shows, hides and fills widgets that must all exist by now.
    applyLayout();
}

// The draft is a child object, deleted only after this body has run, so it can still be written
// here.
MarkdownEditorSheet::~MarkdownEditorSheet() { flush(); }

void MarkdownEditorSheet::applyColors()
{
    const Appearance a = StudioStyle::appearanceOf(palette());
    // While this is set, changeEvent() ignores palette changes, so the colours set below cannot
    // start this method again.
    m_styling = true;
    QPalette secondary = m_reminder->palette();
    secondary.setColor(QPalette::WindowText, StudioStyle::secondary(a));
    m_reminder->setPalette(secondary);
    QPalette tertiary = m_badge->palette();
    tertiary.setColor(QPalette::WindowText, StudioStyle::tertiary(a));
    m_badge->setPalette(tertiary);
    // m_info is declared as a plain widget, but the constructor only ever stores an FA in it.
    static_cast<FA *>(m_info)->setColor(StudioStyle::secondary(a));
    m_help->setStyleSheet(u"QPushButton { border: none; color: %1; padding: 0 2px; }"_s.arg(
        palette().color(QPalette::Link).name()));
    m_styling = false;
}

void MarkdownEditorSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_styling)
        applyColors();
}

bool MarkdownEditorSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_previewPane && event->type() == QEvent::Resize) {
        m_badge->adjustSize();
        // Right-aligned with a 6 pixel gap: in a pane 480 wide, a badge of 60 sits at x = 414.
        m_badge->move(m_previewPane->width() - m_badge->width() - 6, 0);
        m_badge->raise();
    }
    // The resize is only observed, and goes on to the pane as usual.
    return QDialog::eventFilter(watched, event);
}

void MarkdownEditorSheet::setLayout(EditorLayout layout)
{
    // Also ends any loop with the picker: the draft takes the new layout before setCurrent(), so a
    // selection reported back from there stops here.
    if (layout == m_draft->layout())
        return;
    m_draft->setLayout(layout);
    EditorLayouts::store(layout);
    m_layoutPicker->setCurrent(int(layout));
    applyLayout();
}

// The write layout shows toolbar and text, the preview layout only the preview, and the remaining
// case both panes. The preview is refreshed here because showPreview() skips its work while the
// write layout is on.
void MarkdownEditorSheet::applyLayout()
{
    const EditorLayout layout = m_draft->layout();
    m_toolbar->setVisible(layout != EditorLayout::preview);
    m_editorPane->setVisible(layout != EditorLayout::preview);
    m_previewPane->setVisible(layout != EditorLayout::write);
    showPreview();
    if (layout == EditorLayout::preview)
        m_done->setFocus();
}

void MarkdownEditorSheet::showPreview()
{
    // A hidden preview is not rendered; it catches up when it is shown again.
    if (m_draft->layout() == EditorLayout::write)
        return;
    const QString &text = m_draft->previewText();
    // The limit itself still counts as short: 20,000 units use the native labels, 20,001 the web
    // view.
    if (text.size() > longPreviewLength) {
        RichWebContent content;
        content.body = RichText::html(text);
        content.fontSize = previewFontSize;
        content.padding = 14;
        content.style = RichWebStyle::fromPalette(palette(), font());
        if (m_longPreview) {
            m_longPreview->apply(std::move(content));
        } else {
            // Made on the first long text and then kept; later texts reuse it through apply(), and
            // short ones merely hide it.
            m_longPreview = new RichWebView(std::move(content), m_previewPane);
            m_longPreview->page()->setBackgroundColor(Qt::transparent);
            m_previewPane->layout()->addWidget(m_longPreview);
        }
        m_previewScroll->hide();
        m_longPreview->show();
        // The hidden native preview lets go of its labels.
        m_preview->setContent(QString(), previewFontSize, previewPlaceholder());
    } else {
        if (m_longPreview)
            m_longPreview->hide();
        m_previewScroll->show();
        m_preview->setContent(text, previewFontSize, previewPlaceholder());
    }
    // Repeated on each refresh because a web view added just now would otherwise lie above the
    // badge.
    m_badge->adjustSize();
    m_badge->move(m_previewPane->width() - m_badge->width() - 6, 0);
    m_badge->raise();
}

void MarkdownEditorSheet::fieldChanged(const QString &value) { m_draft->fieldChanged(value); }

// The done button, done(), hideEvent() and the destructor all call this, so a single closing may
// run it several times.
void MarkdownEditorSheet::flush()
{
    if (m_draft)
        m_draft->flush();
}

void MarkdownEditorSheet::done(int result)
{
    // Must precede QDialog::done(), which emits finished: whoever listens to that finds the field
    // already written.
    flush();
    QDialog::done(result);
}

void MarkdownEditorSheet::hideEvent(QHideEvent *event)
{
    // Covers a sheet hidden without passing through done(), for example by a direct hide().
    flush();
    QDialog::hideEvent(event);
}

} // namespace lumetra
