#include "shell/EditorPanes.h"

#include "board/views/ScenarioBoard.h"
#include "editor/EditorNavigation.h"
#include "panels/views/ChronologyView.h"
#include "panels/views/LearningAnalysis.h"
#include "panels/views/ParametersView.h"
#include "shell/BoardHeader.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

constexpr int pageMaximumWidth = 1000;

// Content padded 28 points, at most 1000 wide, centred; scrolled vertically. The page starts
// hidden, as the window's stack keeps the panes not shown, so content that waits until it is
// shown is not built for a pane the user never opens.
template <typename Make> QWidget *page(Make make)
{
    auto *scroll = new QScrollArea();
    scroll->hide();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *frame = new QWidget();
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(28, 28, 28, 28);
    scroll->setWidget(frame);
    QWidget *content = make(frame);
    content->setMaximumWidth(pageMaximumWidth);
    row->addStretch(1);
    row->addWidget(content, 100);
    row->addStretch(1);
    return scroll;
}

// A pane that is one widget and shows no moments.
class WidgetPane : public EditorPane
{
public:
    explicit WidgetPane(QWidget *widget)
        : m_widget(widget)
    {
    }
    QWidget *widget() override { return m_widget; }

private:
    QWidget *m_widget = nullptr;
};

// The header over the board, in one vertical scroll.
class BoardPane : public EditorPane
{
public:
    explicit BoardPane(const PaneContext &context);
    QWidget *widget() override { return m_scroll; }
    bool reveal(const QString &momentId) override { return m_board->reveal(momentId); }

private:
    QScrollArea *m_scroll = nullptr;
    ScenarioBoard *m_board = nullptr;
};

BoardPane::BoardPane(const PaneContext &context)
{
    m_scroll = new QScrollArea();
    // Built when first shown, like the other pages.
    m_scroll->hide();
    m_scroll->setObjectName(u"boardScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget();
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 22, 0, 36);
    layout->setSpacing(22);
    layout->addWidget(new BoardHeader(context.binding, content));
    m_board = new ScenarioBoard(context.binding, context.navigation, content);
    layout->addWidget(m_board, 1);
    m_scroll->setWidget(content);
}

} // namespace

std::unique_ptr<EditorPane> EditorPanes::make(StudioPane pane, const PaneContext &context)
{
    switch (pane) {
    case StudioPane::Board:
        return std::make_unique<BoardPane>(context);
    case StudioPane::Settings:
        return std::make_unique<WidgetPane>(new ParametersView(context.binding));
    case StudioPane::Analysis:
        return std::make_unique<WidgetPane>(page([&binding = context.binding](QWidget *parent) {
            return new LearningAnalysis(binding, parent);
        }));
    case StudioPane::Chronology:
        return std::make_unique<WidgetPane>(page([&context](QWidget *parent) {
            return new ChronologyView(
                context.binding,
                [&navigation = context.navigation](const QString &momentId) {
                    navigation.reveal(momentId);
                },
                parent);
        }));
    case StudioPane::Assistant:
        // The window makes it: the assistant pane shares the window's conversation.
        return nullptr;
    }
    return nullptr;
}

} // namespace lumetra
