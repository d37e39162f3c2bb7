/*
 * Draws one search result as a clickable row and keeps a scrolling list of such rows in step with
 * the model. The model's changed signal runs sync(), which matches results to existing row widgets
 * by id, makes or updates rows, deletes the leftovers and sets the status line and load-more
 * button. A row measures and paints through the same layOut(), so the height it reports to its
 * layout is the height its text takes. A click or a menu choice ends in open(), which hands the
 * address to the replaceable opener.
 */
#include "site/search/views/SiteSearchResults.h"

#include "model/L10n.h"
#include "site/search/SiteSearchModel.h"
#include "style/Spinner.h"
#include "style/StudioStyle.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// The header, status line and load-more button use the same horizontal padding as the rows, so
// their contents start on one left edge.
constexpr int rowPaddingX = 12;
constexpr int rowPaddingY = 3;
constexpr int lineGap = 3;

// The fonts are built on use rather than as globals, because a QFont should not be made during
// static initialisation, before the application object exists.
QFont categoryFont() { return StudioStyle::font(9, QFont::DemiBold); }
QFont titleFont() { return StudioStyle::font(TextStyle::Callout, QFont::DemiBold); }
QFont excerptFont() { return StudioStyle::font(TextStyle::Caption); }

// Lays `text` out on at most `maxLines` lines of `width`, the last one ending in "…" when text is
// left over; draws it at `origin` when a painter is given. Returns the height taken. Only what
// the lines can show is laid out: no glyph but a zero-width one is narrower than a pixel.
qreal textBlock(const QString &text, const QList<QTextLayout::FormatRange> &formats,
                const QFont &font, int width, int maxLines, QPainter *painter, QPointF origin,
                int *lineCount)
{
    // With an inner width of 196 and 2 lines the limit is 2 * 196 + 1 = 393 characters. The extra
    // one leaves text over even if each line were filled at a pixel per character. std::max keeps
    // the limit positive for a width of zero or less.
    const QString shown = SiteSearchBounds::cut(text, qsizetype(maxLines) * std::max(width, 1) + 1);
    QList<QTextLayout::FormatRange> kept;
    for (QTextLayout::FormatRange range : formats) {
        // The formats were computed for the uncut text. One that starts past the cut is dropped
        // and one that crosses it is shortened: with 589 characters shown, a range at 580 of
        // length 20 keeps 9.
        if (range.start >= shown.size())
            continue;
        range.length = int(std::min<qsizetype>(range.length, shown.size() - range.start));
        kept.append(range);
    }
    QTextLayout layout(shown, font);
    layout.setFormats(kept);
    QTextOption option;
    // A word longer than the line is broken inside, so a long unbroken string wraps instead of
    // running out of the row.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal ellipsis = QFontMetricsF(font).horizontalAdvance(u'…');
    qreal height = 0;
    int lines = 0;
    bool cut = false;
    layout.beginLayout();
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Two cases need the ellipsis on the last allowed line: the layout still has text after
        // this line, or the text was already shortened before layout. Setting the width again
        // breaks the line anew with room for the sign: at width 196 and a 9 pixel ellipsis it gets
        // 187.
        if (lines == maxLines - 1 &&
            (line.textStart() + line.textLength() < shown.size() || shown.size() < text.size())) {
            line.setLineWidth(std::max<qreal>(1, width - ellipsis));
            cut = true;
        }
        line.setPosition(QPointF(0, height));
        height += line.height();
        ++lines;
    }
    layout.endLayout();
    if (lineCount)
        *lineCount = lines;
    // Drawing comes after endLayout(), once the lines have their final places. With a null painter
    // the function only measures, with the same line breaks.
    if (painter) {
        layout.draw(painter, origin);
        if (cut && layout.lineCount() > 0) {
            // The ellipsis is not part of the layout, so it is painted by hand right after the
            // last line's text. drawText() takes a baseline position, hence the line's top plus
            // its ascent. It uses the pen the caller has set.
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            painter->setFont(font);
            painter->drawText(origin + QPointF(last.naturalTextWidth(), last.y() + last.ascent()),
                              u"…"_s);
        }
    }
    return height;
}

} // namespace

// Tab focus lets the keyboard reach the row while a mouse click leaves the focus where it was.
// setResult() does the rest, so a new row and a reused one are filled in the same way.
SiteSearchResultRow::SiteSearchResultRow(const SiteSearchResult &result, QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleDescription(L10n::fmt(u"Ouvre la page sur %@"_s, SiteSearch::host()));
    setResult(result);
}

// Replaces what the row shows and all that is derived from it. m_runs must be set before
// excerptText() is called, since the spoken name is built from those runs.
void SiteSearchResultRow::setResult(const SiteSearchResult &result)
{
    m_result = result;
    m_runs = SiteSearch::excerpt(result.excerpt);
    // The full address, percent-encoded, so that it can never read as markup.
    setToolTip(result.url.toString(QUrl::FullyEncoded));
    QStringList spoken{result.category, result.title};
    if (!excerptText().isEmpty())
        spoken.append(excerptText());
    setAccessibleName(spoken.join(u", "_s));
    // No real width equals -1, so the next heightForWidth() measures again. This comes before
    // updateGeometry(), which makes the parent layout ask for the new height.
    m_measuredWidth = -1;
    updateGeometry();
    update();
}

QString SiteSearchResultRow::excerptText() const
{
    QString text;
    for (const SiteSearchExcerptRun &run : m_runs)
        text += run.text;
    return text;
}

// Measures the row and, when given a painter, draws it in the same pass. The height is the sum of
// the parts and gaps: a category of 11, a title of 32 and an excerpt of 39 give 3 + 11 + 3 + 32 +
// 3 + 39 + 3 = 94. Without an excerpt its gap goes too, leaving 52.
int SiteSearchResultRow::layOut(int width, QPainter *painter, int *titleCount,
                                int *excerptCount) const
{
    // Kept at 1 or more, so a row narrower than its own padding still gets a usable line width.
    const int inner = std::max(1, width - 2 * rowPaddingX);
    qreal y = rowPaddingY;
    const QFontMetricsF category(categoryFont());
    if (painter) {
        painter->setFont(categoryFont());
        painter->setPen(StudioStyle::accent(this));
        painter->drawText(QPointF(rowPaddingX, y + category.ascent()),
                          category.elidedText(m_result.category.toUpper(), Qt::ElideRight, inner));
        painter->setPen(StudioStyle::primary(this));
    }
    y += category.height() + lineGap;
    y += textBlock(m_result.title, {}, titleFont(), inner, titleLines, painter,
                   QPointF(rowPaddingX, y), titleCount);
    const QString excerpt = excerptText();
    // textBlock() is skipped for an empty excerpt and would leave the caller's count untouched, so
    // it is zeroed first.
    if (excerptCount)
        *excerptCount = 0;
    if (!excerpt.isEmpty()) {
        QList<QTextLayout::FormatRange> marks;
        int at = 0;
        // Turns the runs into offsets in the joined excerpt. Runs of 3, 5 and 4 characters with
        // the middle one highlighted give one range with start 3 and length 5. The offset moves on
        // for plain runs as well, or later marks would land too early.
        for (const SiteSearchExcerptRun &run : m_runs) {
            if (run.highlighted) {
                QTextLayout::FormatRange range;
                range.start = at;
                range.length = int(run.text.size());
                range.format.setFontWeight(QFont::Bold);
                range.format.setForeground(StudioStyle::primary(this));
                marks.append(range);
            }
            at += int(run.text.size());
        }
        if (painter)
            painter->setPen(StudioStyle::secondary(this));
        y += lineGap;
        y += textBlock(excerpt, marks, excerptFont(), inner, excerptLines, painter,
                       QPointF(rowPaddingX, y), excerptCount);
    }
    // Rounded up, since a fraction cut off would clip the last line.
    return int(std::ceil(y + rowPaddingY));
}

int SiteSearchResultRow::titleLineCount() const
{
    int count = 0;
    layOut(width(), nullptr, &count);
    return count;
}

int SiteSearchResultRow::excerptLineCount() const
{
    int count = 0;
    layOut(width(), nullptr, nullptr, &count);
    return count;
}

// Remembers the answer for one width. Asking for another width, as sizeHint() does with 220,
// replaces it, which costs a new layout but never gives a stale height.
int SiteSearchResultRow::heightForWidth(int width) const
{
    if (width != m_measuredWidth) {
        m_measuredHeight = layOut(width, nullptr);
        m_measuredWidth = width;
    }
    return m_measuredHeight;
}

QSize SiteSearchResultRow::sizeHint() const { return {220, heightForWidth(220)}; }

void SiteSearchResultRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The background goes down before the text. Focus adds an accent outline, while hover or a
    // press alone gives just the fill. The half-pixel insets keep the shape inside the widget.
    if (m_hovering || hasFocus() || isDown()) {
        painter.setPen(hasFocus() ? QPen(StudioStyle::accent(this), 1.5) : Qt::NoPen);
        painter.setBrush(StudioStyle::field(this));
        painter.drawRoundedRect(QRectF(rect()).adjusted(4.5, 0.5, -4.5, -0.5), 6, 6);
    }
    layOut(width(), &painter);
}

void SiteSearchResultRow::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SiteSearchResultRow::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SiteSearchResultRow::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter act like a click and so reach the same clicked handler as the mouse.
    // Returning here keeps the base class from handling the key a second time.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SiteSearchResultRow::contextMenuEvent(QContextMenuEvent *event)
{
    emit menuRequested(event->globalPos());
}

// Builds the fixed parts from top to bottom: header, status line, rows, load-more button, stretch.
// The labels must exist before applyColours() and the whole tree before sync(), which is called
// once at the end because the model may already hold results.
SiteSearchResults::SiteSearchResults(SiteSearchModel &model, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
    , m_open([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    setObjectName(u"siteSearchResults"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(this);
    m_content->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(2);

    m_header = new QLabel(L10n::tr(u"Recherche sur le site"_s), m_content);
    QFont headerFont = m_header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 0.85);
    m_header->setFont(headerFont);
    m_header->setContentsMargins(rowPaddingX, 4, rowPaddingX, 4);
    layout->addWidget(m_header);

    auto *statusRow = new QWidget(m_content);
    statusRow->setObjectName(u"siteSearchStatus"_s);
    auto *status = new QHBoxLayout(statusRow);
    status->setContentsMargins(rowPaddingX, 2, rowPaddingX, 4);
    status->setSpacing(6);
    m_statusSpinner = new Spinner(12, statusRow);
    status->addWidget(m_statusSpinner, 0, Qt::AlignVCenter);
    m_status = new QLabel(statusRow);
    // Plain text format keeps a status message from being interpreted as rich text.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setFont(StudioStyle::font(TextStyle::Callout));
    status->addWidget(m_status, 1);
    layout->addWidget(statusRow);

    // Rows have a layout of their own, so sync() can append to its end while the button and the
    // stretch stay below.
    m_rowsLayout = new QVBoxLayout();
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    layout->addLayout(m_rowsLayout);

    m_loadMore = new QPushButton(m_content);
    m_loadMore->setObjectName(u"siteSearchLoadMore"_s);
    m_loadMore->setFlat(true);
    m_loadMore->setCursor(Qt::PointingHandCursor);
    m_loadMore->setAccessibleName(L10n::tr(u"Afficher plus de résultats"_s));
    auto *more = new QHBoxLayout(m_loadMore);
    more->setContentsMargins(rowPaddingX, 4, rowPaddingX, 4);
    more->setSpacing(6);
    m_loadMoreSpinner = new Spinner(12, m_loadMore);
    more->addWidget(m_loadMoreSpinner, 0, Qt::AlignVCenter);
    m_loadMoreText = new QLabel(L10n::tr(u"Afficher plus de résultats"_s), m_loadMore);
    more->addWidget(m_loadMoreText);
    more->addStretch(1);
    // The button has no text of its own, and its size hint does not count the label laid out
    // inside it. The height is therefore set from the label: 16 pixels of text give 26.
    m_loadMore->setMinimumHeight(m_loadMoreText->sizeHint().height() + 10);
    layout->addWidget(m_loadMore);
    layout->addStretch(1);
    setWidget(m_content);

    applyColours();
    connect(m_loadMore, &QPushButton::clicked, this, [this] { m_model.loadMore(); });
    connect(&m_model, &SiteSearchModel::changed, this, &SiteSearchResults::sync);
    sync();
}

// Walks the layout and not m_rows, because a hash has no order and callers get the rows as
// displayed.
QList<SiteSearchResultRow *> SiteSearchResults::rows() const
{
    QList<SiteSearchResultRow *> list;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto *row = qobject_cast<SiteSearchResultRow *>(m_rowsLayout->itemAt(i)->widget()))
            list.append(row);
    return list;
}

// Rows and menu actions call this instead of holding the opener, so a later setOpener() also
// applies to rows that already exist. An empty opener makes it do nothing.
void SiteSearchResults::open(const QUrl &url) const
{
    if (m_open)
        m_open(url);
}

void SiteSearchResults::sync()
{
    const bool searching = m_model.status().kind == SiteSearchModel::Status::Kind::searching;
    m_statusSpinner->setVisible(searching);
    m_status->setText(m_model.statusText());
    m_status->parentWidget()->setAccessibleName(m_model.statusText());

    // Rows are kept by id: an unchanged row keeps its widget, and with it focus and hover.
    QHash<QUuid, SiteSearchResultRow *> kept;
    for (const SiteSearchResult &result : m_model.results()) {
        // take() moves the row out of the old map, so what remains after the loop is the rows
        // whose results are gone. From A, B, C to C, A, D, the rows C and A are reused, D is made
        // and B is deleted.
        SiteSearchResultRow *row = m_rows.take(result.id);
        if (!row) {
            row = new SiteSearchResultRow(result, m_content);
            const QUrl url = result.url;
            connect(row, &QAbstractButton::clicked, this, [this, url] { open(url); });
            connect(row, &SiteSearchResultRow::menuRequested, this,
                    [this, row](const QPoint &at) { showMenu(row, at); });
        } else if (!(row->result() == result)) {
            // Called only for a changed result, since it discards the measured height and asks for
            // a new layout.
            row->setResult(result);
        }
        kept.insert(result.id, row);
        // Removing and adding again puts the row at the end, so after the loop the layout follows
        // the model's order. The widget keeps its parent throughout. A new row is in no layout
        // yet, and the removal has no effect on it.
        m_rowsLayout->removeWidget(row);
        m_rowsLayout->addWidget(row);
        // A child made after its parent is on screen stays hidden until it is shown.
        row->show();
    }
    qDeleteAll(m_rows);
    m_rows = std::move(kept);

    m_loadMore->setVisible(m_model.canLoadMore());
    // While a page is loading the button stays in place but disabled, so a second click cannot ask
    // for another one.
    m_loadMore->setEnabled(!m_model.loadingMore());
    m_loadMoreSpinner->setVisible(m_model.loadingMore());
}

// Sets the colours on the labels' own palettes, so they do not follow the application palette by
// themselves and changeEvent() has to call this again.
void SiteSearchResults::applyColours()
{
    for (QLabel *label : {m_header, m_status}) {
        QPalette secondary = label->palette();
        secondary.setColor(QPalette::WindowText, StudioStyle::secondary(this));
        label->setPalette(secondary);
    }
    QPalette accent = m_loadMoreText->palette();
    accent.setColor(QPalette::WindowText, StudioStyle::accent(this));
    m_loadMoreText->setPalette(accent);
}

void SiteSearchResults::changeEvent(QEvent *event)
{
    // The colours are the appearance's: they follow a change of the application palette.
    if (event->type() == QEvent::PaletteChange && m_header)
        applyColours();
    QScrollArea::changeEvent(event);
}

void SiteSearchResults::showMenu(SiteSearchResultRow *row, const QPoint &globalPosition)
{
    // Copied before the menu opens: exec() runs an event loop in which a model change can reach
    // sync() and delete the row. The actions therefore hold the address and not the row.
    const QUrl url = row->result().url;
    QMenu menu(this);
    menu.addAction(L10n::tr(u"Ouvrir dans le navigateur"_s), this, [this, url] { open(url); });
    // Linux has no share sheet: the link goes to the clipboard for any application to take.
    menu.addAction(L10n::tr(u"Copier le lien"_s), this, [url] {
        QGuiApplication::clipboard()->setText(url.toString(QUrl::FullyEncoded));
    });
    menu.exec(globalPosition);
}

} // namespace lumetra
