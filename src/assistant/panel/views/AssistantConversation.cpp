/*
 * Shows the model's messages as a scrolling column and keeps it in step with two signals:
 * messagesChanged leads to syncBubbles(), progressChanged to refreshWaiting(). The first reuses
 * the bubbles of entries that remain, in the model's order; the second rebuilds the rows of the
 * waiting view from the progress. Both end in scrollToBottom() when something new has arrived,
 * judged against the count or the moment titles remembered from the last pass. The column holds,
 * from top to bottom, the leading widget, the bubbles, the following widget, the waiting view and
 * a stretch.
 */
#include "assistant/panel/views/AssistantConversation.h"

#include "assistant/engine/views/AssistantWidgets.h"
#include "assistant/panel/AssistantModel.h"
#include "assistant/panel/views/ChatBubble.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/Spinner.h"
#include "style/StudioStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumetra {

using AssistantWidgets::label;
using AssistantWidgets::setForeground;

AssistantConversation::AssistantConversation(AssistantModel &model, QWidget *leading,
                                             QWidget *following, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_leading(leading)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown: a bar that came and went would change the width the bubbles wrap to.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(12);
    m_column->addWidget(m_leading);
    m_column->addWidget(following);

    // refreshWaiting() switches what this view contains, either the spinner row or the line with
    // its moment rows, not whether the view itself is visible.
    m_waiting = new QWidget;
    m_waiting->setObjectName(QString::fromUtf16(waitingID));
    auto *waiting = new QVBoxLayout(m_waiting);
    waiting->setContentsMargins(4, 0, 0, 0);
    waiting->setSpacing(6);
    m_waitingSpinnerRow = new QWidget;
    auto *spinnerRow = new QHBoxLayout(m_waitingSpinnerRow);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->setSpacing(8);
    spinnerRow->addWidget(new Spinner);
    auto *preparing = label(L10n::tr(u"Préparation de la réponse…"_s));
    setForeground(preparing, StudioStyle::secondary(StudioStyle::appearanceOf(palette())));
    spinnerRow->addWidget(preparing, 1);
    waiting->addWidget(m_waitingSpinnerRow);
    m_waitingLine = label({});
    setForeground(m_waitingLine, StudioStyle::secondary(StudioStyle::appearanceOf(palette())));
    waiting->addWidget(m_waitingLine);
    m_waitingRows = new QVBoxLayout;
    m_waitingRows->setSpacing(6);
    waiting->addLayout(m_waitingRows);
    m_column->addWidget(m_waiting);
    m_column->addStretch();
    setWidget(content);

    connect(&m_model, &AssistantModel::messagesChanged, this, &AssistantConversation::syncBubbles);
    connect(&m_model, &AssistantModel::progressChanged, this,
            &AssistantConversation::refreshWaiting);
    // The model may already hold lines and progress, for which no signal will come.
    syncBubbles();
    refreshWaiting();
}

QList<ChatBubble *> AssistantConversation::bubbles() const
{
    QList<ChatBubble *> list;
    for (const ChatEntry &entry : m_model.messages()) {
        if (ChatBubble *bubble = m_bubbles.value(entry.id))
            list.append(bubble);
    }
    return list;
}

void AssistantConversation::syncBubbles()
{
    // Bubbles are kept by entry id, so a shown-whole text stays so while its line stays.
    QHash<QUuid, ChatBubble *> kept;
    int position = m_column->indexOf(m_leading) + 1;
    for (const ChatEntry &entry : m_model.messages()) {
        // Taking a reused bubble out of m_bubbles leaves there just those whose entry is gone,
        // which are deleted after the loop.
        ChatBubble *bubble = m_bubbles.take(entry.id);
        if (!bubble)
            bubble = new ChatBubble(entry);
        // Inserting a widget the layout already holds moves it. If G, A, B becomes A, B, then A
        // goes to the first place and B to the second, which pushes G behind them until it is
        // deleted.
        m_column->insertWidget(position++, bubble);
        kept.insert(entry.id, bubble);
    }
    for (ChatBubble *gone : std::as_const(m_bubbles))
        delete gone;
    m_bubbles = kept;
    const qsizetype count = m_model.messages().size();
    // A pass that leaves the count as it was keeps the reader's place, and an emptied conversation
    // has nothing to scroll to.
    if (count != m_lastMessageCount && count > 0)
        scrollToBottom();
    m_lastMessageCount = count;
}

void AssistantConversation::refreshWaiting()
{
    const AssistantProgress &progress = m_model.progress();
    const bool drafting = !progress.moments.isEmpty();
    m_waitingSpinnerRow->setVisible(!drafting);
    m_waitingLine->setVisible(drafting);
    while (QLayoutItem *item = m_waitingRows->takeAt(0)) {
        delete item->widget();
        delete item->layout();
        delete item;
    }
    if (drafting) {
        m_waitingLine->setText(L10n::fmt(u"Plan établi. Rédaction des moments en parallèle : %lld "
                                         u"sur %lld"_s,
                                         progress.finished.size(), progress.moments.size()));
        const Appearance appearance = StudioStyle::appearanceOf(palette());
        for (int i = 0; i < progress.moments.size(); ++i) {
            auto *row = new QWidget;
            row->setObjectName(u"moment-%1"_s.arg(i));
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            // finished holds indexes into moments: with five moments and 0 and 2 finished, the
            // line above reads 2 of 5 and the first and third rows get a check mark.
            const bool finished = progress.finished.contains(i);
            QWidget *mark = nullptr;
            if (finished) {
                auto *fa = new FA(u"checkmark.circle.fill"_s, 12);
                fa->setColor(QColor(0x28, 0xa7, 0x45));
                fa->setObjectName(u"finished"_s);
                mark = fa;
            } else {
                mark = new Spinner(12);
            }
            mark->setFixedWidth(16);
            layout->addWidget(mark);
            auto *title = new QLabel;
            title->setTextFormat(Qt::PlainText);
            title->setFont(StudioStyle::font(TextStyle::Callout));
            title->setText(progress.moments[i]);
            // With its size hint ignored, a long title is clipped to the column instead of forcing
            // it wider than the view, which has no horizontal scroll bar.
            title->setMinimumWidth(1);
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            setForeground(title, finished ? StudioStyle::primary(appearance)
                                          : StudioStyle::secondary(appearance));
            layout->addWidget(title, 1);
            m_waitingRows->addWidget(row);
        }
    }
    m_waiting->setAccessibleName(drafting ? m_waitingLine->text()
                                          : L10n::tr(u"Préparation de la réponse…"_s));
    // A moment being finished changes its mark but not the titles, so it does not pull the view
    // down.
    if (progress.moments != m_lastProgressMoments && drafting)
        scrollToBottom();
    m_lastProgressMoments = progress.moments;
}

void AssistantConversation::scrollToBottom()
{
    // Eased like a critically damped spring of 0.5 s, towards the bottom as it stands at each
    // step: rows still being laid out when the movement starts move the bottom meanwhile.
    QScrollBar *bar = verticalScrollBar();
    // Two animations would fight over the bar. One stopped early does not emit finished, so its
    // final jump to the bottom does not happen.
    if (m_scrolling)
        m_scrolling->stop();
    auto *animation = new QVariantAnimation(bar);
    m_scrolling = animation;
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const int from = bar->value();
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar, from](const QVariant &t) {
        // From 100 towards a maximum of 500, half-way gives 300; if the content has grown to 700
        // by then, it gives 400.
        bar->setValue(from + int(std::lround((bar->maximum() - from) * t.toDouble())));
    });
    connect(animation, &QVariantAnimation::finished, bar, [bar] { bar->setValue(bar->maximum()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace lumetra
