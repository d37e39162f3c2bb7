#pragma once

#include "site/search/SiteSearch.h"

#include <QAbstractButton>
#include <QHash>
#include <QScrollArea>
#include <QUuid>

#include <functional>

class QLabel;
class QPushButton;
class QTextLayout;
class QVBoxLayout;

namespace lumetra {

class SiteSearchModel;
class Spinner;

// One result: its category, its title on at most 2 lines and its excerpt on at most 3, the marked
// words in bold. Server text is only ever laid out as plain text.
class SiteSearchResultRow : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int titleLines = 2;
    static constexpr int excerptLines = 3;

    SiteSearchResultRow(const SiteSearchResult &result, QWidget *parent = nullptr);

    const SiteSearchResult &result() const { return m_result; }
    void setResult(const SiteSearchResult &result);
    // The excerpt as shown, without its marks; empty when the row has two lines only.
    QString excerptText() const;
    // The lines each part takes at the row's width.
    int titleLineCount() const;
    int excerptLineCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void menuRequested(const QPoint &globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct Layouts;
    // Lays out the three lines for `width`; `paint` draws them.
    int layOut(int width, QPainter *paint, int *titleCount = nullptr,
               int *excerptCount = nullptr) const;

    SiteSearchResult m_result;
    QList<SiteSearchExcerptRun> m_runs;
    bool m_hovering = false;
    // A layout asks the same width again and again: the last answer is kept until the result
    // changes.
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

// The results section that takes the sidebar list's place while a query is typed: the status
// line, one row per result (kept by id across updates) and the load-more button.
class SiteSearchResults : public QScrollArea
{
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl &)>;

    explicit SiteSearchResults(SiteSearchModel &model, QWidget *parent = nullptr);

    // Opens addresses in the default browser unless set otherwise.
    void setOpener(Opener opener) { m_open = std::move(opener); }

    QLabel *statusLabel() const { return m_status; }
    Spinner *statusSpinner() const { return m_statusSpinner; }
    QPushButton *loadMoreButton() const { return m_loadMore; }
    Spinner *loadMoreSpinner() const { return m_loadMoreSpinner; }
    QList<SiteSearchResultRow *> rows() const;
    void open(const QUrl &url) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void sync();
    void applyColours();
    void showMenu(SiteSearchResultRow *row, const QPoint &globalPosition);

    SiteSearchModel &m_model;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QLabel *m_header = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_loadMoreText = nullptr;
    Spinner *m_statusSpinner = nullptr;
    QPushButton *m_loadMore = nullptr;
    Spinner *m_loadMoreSpinner = nullptr;
    QHash<QUuid, SiteSearchResultRow *> m_rows;
    Opener m_open;
};

} // namespace lumetra
