/*
 * Renders the application's windows, in a light and then a dark pass, and fails wherever text or
 * an icon has too little contrast with what is drawn behind it. The test opens each window and
 * hands it to expectReadable, which grabs one image of it and walks its child widgets. For each
 * measurable one it picks a required ratio, maps the widget's rectangle into image pixels and
 * compares. The colour helpers at the top work on plain pixels and hold no state. Each pass builds
 * its own application object and tears it down before the next, while the QApplication underneath
 * is shared.
 */
#include "editor/DocumentController.h"
#include "export/views/ExportSheet.h"
#include "model/L10n.h"
#include "shell/EditorWindow.h"
#include "shell/LumetraApp.h"
#include "shell/SidebarMomentDelegate.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "support/shell/ClassScenario.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Relative luminance from 0 for black to 1 for white. The three weights sum to 1, so a grey has
// the luminance of its single linearised channel.
double luminance(QRgb rgb)
{
    // Undoes the sRGB gamma curve, because the weights apply to linear light. Values up to 10 (10
    // / 255 = 0.039) take the straight segment near black, and 11 (0.043) is the first to take the
    // power curve.
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

// Ratio of the lighter to the darker luminance, so the order of the arguments does not matter. It
// runs from 1 for equal colours to 21 for white on black: 1.05 / 0.05.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Histogram vote over the part of the area that lies inside the image, in device pixels. An area
// wholly outside it gives 0. On a tie the winner depends on the hash's iteration order, so the
// result is only dependable where one colour clearly dominates.
QRgb mostFrequent(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    }
    QRgb background = counts.isEmpty() ? 0 : counts.cbegin().key();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    return background;
}

// Over an opaque background, as the icon's colour is blended when drawn.
QRgb over(const QColor &color, QRgb background)
{
    // Ordinary alpha blending per channel, truncated to an integer: black at half opacity over 255
    // gives 127.
    const auto mix = [&](int c, int b) {
        return int(c * color.alphaF() + b * (1 - color.alphaF()));
    };
    return qRgb(mix(color.red(), qRed(background)), mix(color.green(), qGreen(background)),
                mix(color.blue(), qBlue(background)));
}

// The most frequent colour of the area is its background; the drawn text is the pixel that
// stands out most from it (the full-coverage stems of the glyphs).
double drawnContrast(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    }
    // Nothing to measure, as the area misses the image: the maximum ratio is returned so that
    // every threshold passes.
    if (counts.isEmpty())
        return 21;
    QRgb background = counts.cbegin().key();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    // An area of one flat colour stays at 1 and so fails every threshold, which is how text drawn
    // in its own background colour gets caught.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(background, it.key()));
    // One outlying pixel is enough to set the result, so callers must keep frames and other
    // decoration out of the area.
    return best;
}

// Large text is allowed the lower ratio of 3 instead of 4.5. It starts at 24 px, or at 18.66 px
// when the weight is at least DemiBold.
bool isLarge(const QFont &font)
{
    // pixelSize() is -1 for a font set in points, which is then converted at 96 dpi: 18 pt becomes
    // 24 px, and 14 pt becomes 18.67 px, just over the bold limit.
    const qreal px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return px >= 24 || (px >= 18.66 && font.weight() >= QFont::DemiBold);
}

// Every shown text and symbol of the window against what is drawn behind it.
void expectReadable(QWidget *window, const QString &what)
{
    // Lets pending layout and style events settle first, since the geometry read below has to
    // match the grabbed image.
    QApplication::processEvents();
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Widget geometry is in logical pixels but the image is in device pixels, so every rectangle
    // is multiplied by this before sampling. At a ratio of 2, a label at (10, 20) is read from
    // (20, 40).
    const qreal ratio = image.devicePixelRatio();
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // Disabled controls are exempt; a disabled label still says something.
        if (!widget->isVisibleTo(window) || widget->window() != window ||
            (!widget->isEnabled() && !qobject_cast<QLabel *>(widget)))
            continue;
        // Stays 0 for a widget with no text or symbol of its own. Lists end up here too, so their
        // rows are checked before the test on 0 skips the rest.
        double needed = 0;
        QString name;
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty()) {
            needed = isLarge(label->font()) ? 3 : 4.5;
            name = label->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget);
                   button && !button->text().isEmpty()) {
            needed = isLarge(button->font()) ? 3 : 4.5;
            name = button->text();
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget);
                   edit && !(edit->text().isEmpty() && edit->placeholderText().isEmpty())) {
            needed = 4.5;
            name = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
        } else if (auto *icon = qobject_cast<FA *>(widget)) {
            needed = 3;
            name = u"icon "_s + icon->name();
        }
        if (auto *list = qobject_cast<QListWidget *>(widget)) {
            // Rows drawn by the view itself: headers, pane rows, empty-list texts.
            for (int i = 0; i < list->count(); ++i) {
                // Rows that carry an item widget are left out because the widget's own labels and
                // buttons come up as children in the outer loop.
                QListWidgetItem *item = list->item(i);
                if (item->text().isEmpty() || item->isHidden() || list->itemWidget(item) ||
                    !(item->flags() & Qt::ItemIsEnabled))
                    continue;
                const QRect row = list->visualItemRect(item).adjusted(1, 1, -1, -1);
                const QRect area(list->viewport()->mapTo(window, row.topLeft()) * ratio,
                                 row.size() * ratio);
                EXPECT_GE(drawnContrast(image, area), 4.5)
                    << what.toStdString() << ": row " << item->text().toStdString();
            }
        }
        if (auto *view = qobject_cast<QListView *>(widget);
            view && qobject_cast<SidebarMomentDelegate *>(view->itemDelegate())) {
            // Moment rows: the number on its badge, the title and the minutes.
            for (int i = 0; i < view->model()->rowCount(); ++i) {
                // These rows are painted by a delegate and have no child widgets to find, so the
                // rectangles of their parts come from the delegate's own layout function, given
                // the view's style option and the row's rectangle.
                const QModelIndex index = view->model()->index(i, 0);
                QStyleOptionViewItem option;
                option.initFrom(view);
                option.rect = view->visualRect(index);
                const SidebarMomentDelegate::Layout parts =
                    SidebarMomentDelegate::layout(option, index);
                const std::pair<const char *, QRect> drawn[] = {
                    {"number", parts.badge}, {"title", parts.title}, {"minutes", parts.minutes}};
                for (const auto &[part, rect] : drawn) {
                    const QRect area(view->viewport()->mapTo(window, rect.topLeft()) * ratio,
                                     rect.size() * ratio);
                    EXPECT_GE(drawnContrast(image, area), 4.5)
                        << what.toStdString() << ": moment row " << i + 1 << ", " << part;
                }
            }
        }
        if (needed == 0)
            continue;
        // Inside the frame: a button's border is not its text.
        const QRect local = widget->rect().adjusted(3, 3, -3, -3);
        // After trimming 3 px from each side, a widget under 8 px wide or high leaves too little
        // to sample.
        if (local.width() < 2 || local.height() < 2)
            continue;
        // A widget scrolled out of sight (a far column of the board) draws nothing to measure.
        if (!widget->visibleRegion().boundingRect().contains(local))
            continue;
        const QRect area(widget->mapTo(window, local.topLeft()) * ratio, local.size() * ratio);
        // Thin icon strokes are never fully covered at this size, and a field's focus frame
        // outdoes its placeholder: their colours are measured instead.
        auto *icon = qobject_cast<FA *>(widget);
        // Kept only while the field is empty; once it holds text, that text is measured from the
        // pixels like a label's.
        auto *placeholder = qobject_cast<QLineEdit *>(widget);
        if (placeholder && !placeholder->text().isEmpty())
            placeholder = nullptr;
        const QRgb background = mostFrequent(image, area);
        const double measured =
            icon ? contrast(background, over(icon->drawnColor(), background))
            : placeholder
                ? contrast(background, over(placeholder->palette().color(QPalette::PlaceholderText),
                                            background))
                : drawnContrast(image, area);
        // A non-fatal check, so one run reports every unreadable widget with its window, text and
        // class.
        EXPECT_GE(measured, needed) << what.toStdString() << ": " << name.toStdString() << " ("
                                    << widget->metaObject()->className() << ")";
    }
}

// Renders every window, the export sheet and an alert with and without "--dark", which darkens the
// start and document windows (and what they open) only: the others keep the system's appearance.
// Regression: dark windows with light canvases, black icons on black and a grey tagline.
TEST(AppearanceTest, EveryWindowIsReadableInBothAppearances)
{
    const QByteArray folder = qgetenv("LUMETRA_SCREENSHOT_DIR");
    // Saves a picture only when the environment variable names a folder, for example as
    // welcome-dark.png; otherwise it does nothing.
    const auto keep = [&](QWidget *window, const QString &name) {
        if (!folder.isEmpty())
            window->grab().save(QString::fromLocal8Bit(folder) + u'/' + name + u".png"_s);
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QString look = dark ? u"dark"_s : u"light"_s;
        {
            QStringList arguments{u"lumetra"_s};
            if (dark)
                arguments.append(u"--dark"_s);
            LumetraApp app(LaunchOptions::parse(arguments));
            // Holds in the dark pass as well: the option must not reach the application-wide
            // palette, from which the other windows take their look.
            EXPECT_EQ(StudioStyle::appearanceOf(QGuiApplication::palette()), Appearance::Light);
            for (const QString &id :
                 {u"welcome"_s, u"settings"_s, u"help"_s, u"license"_s, u"site-account"_s}) {
                QWidget *window = app.windows().open(id);
                // Fatal, unlike the contrast checks, because the pointer is dereferenced right
                // after.
                ASSERT_TRUE(window);
                EXPECT_EQ(StudioStyle::appearanceOf(window->palette()),
                          dark && id == u"welcome"_s ? Appearance::Dark : Appearance::Light)
                    << id.toStdString();
                expectReadable(window, id);
                keep(window, id + u'-' + look);
                app.windows().close(id);
            }
            const Scenario sample = test::classScenario(u"Séquence sur la photosynthèse"_s, 3);
            OpenDocument *document =
                app.controller().openUntitled(ScenarioDocument(sample, true, false));
            EditorWindow *editor = app.editorFor(document);
            ASSERT_TRUE(editor);
            // The size decides what gets measured, since widgets not fully visible are skipped.
            editor->resize(1320, 840);
            const Appearance forced = dark ? Appearance::Dark : Appearance::Light;
            EXPECT_EQ(StudioStyle::appearanceOf(editor->palette()), forced);
            expectReadable(editor, u"editor"_s);
            keep(editor, u"editor-"_s + look);

            {
                // The sheet has the editor as parent but lives on the stack, so its scope must end
                // before the editor can be destroyed; otherwise the parent would delete a stack
                // object. The same goes for the message box.
                ExportSheet sheet(sample, {}, editor);
                sheet.show();
                EXPECT_EQ(StudioStyle::appearanceOf(sheet.palette()), forced);
                expectReadable(&sheet, u"export sheet"_s);
                keep(&sheet, u"export-"_s + look);
            }
            {
                QMessageBox box(QMessageBox::Warning, u"Lumetra"_s, u"Impossible d’ouvrir"_s,
                                QMessageBox::NoButton, editor);
                box.setInformativeText(u"Le fichier est illisible."_s);
                box.addButton(L10n::tr(u"Fermer"_s), QMessageBox::AcceptRole);
                // show() rather than exec(), which would block in its own event loop until someone
                // closed the alert.
                box.show();
                EXPECT_EQ(StudioStyle::appearanceOf(box.palette()), forced);
                expectReadable(&box, u"alert"_s);
                keep(&box, u"alert-"_s + look);
            }

            app.controller().close(document);
            QApplication::processEvents();
            // processEvents() does not by itself carry out deleteLater() requests, so they are
            // flushed explicitly while the application object they may depend on still exists.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // qApp outlives each LumetraApp, so its palette is set again here to keep one pass from
        // colouring the next, or the tests that follow.
        StudioStyle::applyPalette(*qApp, false);
    }
}

} // namespace
