/*
 * Lays out the message input and turns clicks, drops and shortcuts into signals, leaving sending,
 * stopping and attaching to whoever listens. The setters store the state they are given and end in
 * refresh(), which derives the enabled states, colours, icons and texts of the controls from that
 * state and the draft. Chips are rebuilt from the attachment list when it changes. A drop or a
 * click on a chip's remove button leaves that list alone: a change shows once setAttachments() is
 * called.
 */
#include "assistant/panel/views/AssistantComposer.h"

#include "assistant/engine/views/AssistantWidgets.h"
#include "assistant/panel/AssistantDraft.h"
#include "assistant/panel/views/AssistantPromptEditor.h"
#include "assistant/panel/views/Backing.h"
#include "assistant/panel/views/CircleButton.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

using AssistantWidgets::withAlpha;

AssistantComposer::AssistantComposer(AssistantDraft &draft, QWidget *parent)
    : QWidget(parent)
    , m_draft(draft)
{
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    m_chips = new QScrollArea;
    m_chips->setFrameShape(QFrame::NoFrame);
    m_chips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chips->setWidgetResizable(true);
    m_chips->viewport()->setAutoFillBackground(false);
    auto *chipHolder = new QWidget;
    chipHolder->setAutoFillBackground(false);
    m_chipRow = new QHBoxLayout(chipHolder);
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    m_chipRow->setSpacing(6);
    // The trailing stretch packs the chips to the left; it stays the last item of the row, and
    // setAttachments() counts on it.
    m_chipRow->addStretch();
    m_chips->setWidget(chipHolder);
    m_chips->setVisible(false);
    layout->addWidget(m_chips);

    auto *input = new QHBoxLayout;
    input->setSpacing(8);
    m_attach = new CircleButton(u"plus"_s, 13);
    m_attach->setToolTip(L10n::tr(u"Ajouter des fichiers (PDF, Word, PowerPoint, Excel, texte)"_s));
    m_attach->setAccessibleName(L10n::tr(u"Ajouter des fichiers"_s));
    connect(m_attach, &CircleButton::clicked, this, &AssistantComposer::attachRequested);
    input->addWidget(m_attach, 0, Qt::AlignBottom);

    m_editor = new AssistantPromptEditor(draft);
    m_editor->setToolTip(
        L10n::tr(u"Retour pour envoyer\u00a0; Maj+Retour pour insérer une nouvelle ligne."_s));
    connect(m_editor, &AssistantPromptEditor::submitRequested, this,
            &AssistantComposer::submitRequested);
    input->addWidget(m_editor, 1, Qt::AlignBottom);

    m_send = new CircleButton(u"arrow.up"_s, 12);
    connect(m_send, &CircleButton::clicked, this, &AssistantComposer::submitRequested);
    input->addWidget(m_send, 0, Qt::AlignBottom);
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Active while the focus is in the composer or one of its children, so Ctrl+Return elsewhere
    // in the window is left alone.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        // Going through the button gives the shortcut the same condition as a click: nothing to
        // send means no signal, while a busy composer still lets it through as a stop.
        if (m_send->isEnabled())
            m_send->click();
    });
    layout->addLayout(input);

    glassSurface(this, 22, false);
    connect(&draft, &AssistantDraft::hasTextChanged, this, &AssistantComposer::refresh);
    // Runs last, since refresh() touches the attach button, the editor and the send button, which
    // must all exist.
    refresh();
}

void AssistantComposer::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    for (QWidget *button : m_removeButtons)
        button->setEnabled(!busy);
    refresh();
}

void AssistantComposer::setReady(bool ready)
{
    if (ready == m_ready)
        return;
    m_ready = ready;
    refresh();
}

void AssistantComposer::setAttachments(const QList<AssistantDocument> &attachments)
{
    if (attachments == m_attachments)
        return;
    m_attachments = attachments;
    // The buttons are children of the chips deleted below, so the list is emptied before its
    // pointers go stale.
    m_removeButtons.clear();
    // Taking an item out of the layout hands it over with its widget still alive, so both are
    // deleted. Stopping at one item spares the stretch: with three chips the count goes 4, 3, 2,
    // 1.
    while (m_chipRow->count() > 1) {
        QLayoutItem *item = m_chipRow->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < attachments.size(); ++i)
        m_chipRow->insertWidget(int(i), chip(attachments[i]));
    m_chips->setVisible(!attachments.isEmpty());
    // Neither scroll bar is shown, so the area takes the height of the row itself and no chip is
    // cut off below.
    if (!attachments.isEmpty())
        m_chips->setFixedHeight(m_chipRow->sizeHint().height());
    refresh();
}

bool AssistantComposer::canSend() const
{
    // Says nothing of a running request: refresh() looks at m_busy first and asks this only when
    // idle.
    return m_ready && (m_draft.hasText() || !m_attachments.isEmpty());
}

QString AssistantComposer::placeholder() const
{
    return m_attachments.isEmpty() ? L10n::tr(u"Décrivez ce que vous souhaitez…"_s)
                                   : L10n::tr(u"Ajoutez une consigne (facultatif)…"_s);
}

QStringList AssistantComposer::chipNames() const
{
    QStringList names;
    for (const AssistantDocument &document : m_attachments)
        names.append(document.name);
    return names;
}

bool AssistantComposer::dropURLs(const QList<QUrl> &urls)
{
    // Remote URLs are left out silently: two files and one web link still make a successful drop
    // of two files.
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files.append(url);
    }
    if (m_busy || files.isEmpty())
        return false;
    emit filesDropped(files);
    m_draft.requestFocus();
    return true;
}

void AssistantComposer::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts any URLs at this point; whether a local file is among them is settled by dropURLs()
    // at the drop.
    if (!m_busy && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void AssistantComposer::dropEvent(QDropEvent *event)
{
    if (dropURLs(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AssistantComposer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

QWidget *AssistantComposer::chip(const AssistantDocument &document)
{
    // The capsule behind one pending document.
    auto *chip = new Backing(
        [this] {
            return withAlpha(StudioStyle::primary(StudioStyle::appearanceOf(palette())), 0.07f);
        },
        0, true);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(9, 5, 6, 5);
    row->setSpacing(6);
    const Appearance appearance = StudioStyle::appearanceOf(palette());
    auto *doc = new FA(u"doc.text"_s, 11);
    doc->setColor(palette().color(QPalette::Highlight));
    row->addWidget(doc);
    auto *name = new QLabel;
    name->setTextFormat(Qt::PlainText);
    // The font is set before the name is measured, as the 180 pixel limit is applied with the
    // label's own metrics. Cutting in the middle keeps the file extension readable.
    name->setFont(StudioStyle::font(TextStyle::Caption));
    name->setText(name->fontMetrics().elidedText(document.name, Qt::ElideMiddle, 180));
    name->setToolTip(document.name.toHtmlEscaped());
    row->addWidget(name);
    if (document.truncated) {
        auto *cut = new FA(u"scissors"_s, 11);
        cut->setColor(StudioStyle::secondary(appearance));
        cut->setToolTip(
            L10n::tr(u"Document long\u00a0: seul le début de son texte sera transmis."_s));
        row->addWidget(cut);
    }
    auto *remove = new QToolButton;
    remove->setAutoRaise(true);
    remove->setIcon(FA::icon(u"xmark.circle.fill"_s));
    remove->setIconSize(QSize(FA::side(11), FA::side(11)));
    remove->setToolTip(L10n::tr(u"Retirer"_s));
    remove->setAccessibleName(L10n::fmt(u"Retirer %@"_s, document.name));
    remove->setStyleSheet(u"QToolButton { border: none; padding: 0; }"_s);
    remove->setEnabled(!m_busy);
    // The document is captured by value, so the signal still carries the right one after
    // m_attachments has been replaced.
    connect(remove, &QToolButton::clicked, this,
            [this, document] { emit removeRequested(document); });
    row->addWidget(remove);
    m_removeButtons.append(remove);
    return chip;
}

void AssistantComposer::refresh()
{
    const Appearance appearance = StudioStyle::appearanceOf(palette());
    const QColor accent = palette().color(QPalette::Highlight);
    m_attach->setEnabled(!m_busy);
    m_attach->setColors(withAlpha(StudioStyle::primary(appearance), 0.07f),
                        StudioStyle::secondary(appearance));
    m_editor->setPlaceholder(placeholder());
    // This is the editor's own setDisabled(), which makes it read-only: the draft stays readable
    // during a run.
    m_editor->setDisabled(m_busy);
    if (m_busy) {
        m_send->setIcon(u"stop.fill"_s);
        m_send->setColors(accent, Qt::white);
        // While busy the button stops the run, so it is enabled even with an empty draft and no
        // documents.
        m_send->setEnabled(true);
        m_send->setToolTip(L10n::tr(u"Arrêter"_s));
        m_send->setAccessibleName(L10n::tr(u"Arrêter"_s));
    } else {
        const bool can = canSend();
        m_send->setIcon(u"arrow.up"_s);
        m_send->setColors(can ? accent : withAlpha(StudioStyle::secondary(appearance), 0.4f),
                          Qt::white);
        m_send->setEnabled(can);
        m_send->setToolTip(L10n::tr(u"Envoyer (↩ ou Ctrl+Entrée)"_s).toHtmlEscaped());
        m_send->setAccessibleName(L10n::tr(u"Envoyer"_s));
    }
}

} // namespace lumetra
