#pragma once

#include "welcome/HelpCenter.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QWebEngineView;

namespace lumetra {

// The help window over a HelpCenter: the topics (or the search hits) beside the topic's page,
// scrolled to the centre's anchor. The pages are ours, in the resources; a link to elsewhere
// opens in the user's browser by the rich-text link rule, anything else is refused.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(HelpCenter &center, QWidget *parent = nullptr);

    QWebEngineView *view() const { return m_view; }
    QLineEdit *searchField() const { return m_search; }
    QListWidget *topicList() const { return m_list; }
    // The page last asked for, with its anchor.
    const QUrl &requestedUrl() const { return m_requested; }

private:
    void showCenter();
    void fillList();
    void pageChanged(const QUrl &url);

    HelpCenter &m_center;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QWebEngineView *m_view = nullptr;
    QUrl m_requested;
    bool m_filling = false;
    // Until the page has loaded, a new anchor loads it again rather than scroll a page not there.
    bool m_loaded = false;
};

} // namespace lumetra
