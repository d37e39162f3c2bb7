#include "style/WindowAppearance.h"

#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

bool isDark(const QWidget *widget)
{
    return StudioStyle::appearanceOf(widget->palette()) == Appearance::Dark;
}

// Paints the surface token over its whole area, as the cards do.
class SurfaceSwatch : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), StudioStyle::surface(this));
    }
};

QRgb centre(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

struct LightApplication
{
    LightApplication() { StudioStyle::applyPalette(*qApp, false); }
    ~LightApplication() { StudioStyle::applyPalette(*qApp, false); }
};

} // namespace

// Qt hands a window's palette neither to widgets under a style sheet nor to the windows it opens:
// every one of them must still come out dark, while a window left alone keeps the light palette.
TEST(WindowAppearance, EverythingAForcedWindowHoldsAndOpensIsDark)
{
    LightApplication light;
    QWidget window;
    WindowAppearance::force(&window, Appearance::Dark);
    auto *layout = new QVBoxLayout(&window);
    auto *sheeted = new QWidget(&window);
    sheeted->setStyleSheet(u"QLabel { padding: 2px; }"_s);
    auto *inside = new QLabel(u"Titre"_s, sheeted);
    layout->addWidget(sheeted);
    // Built elsewhere and polished there (a size hint), then moved in.
    auto *moved = new QLabel(u"Déplacé"_s);
    moved->setStyleSheet(u"padding: 1px;"_s);
    moved->ensurePolished();
    layout->addWidget(moved);
    auto *swatch = new SurfaceSwatch(&window);
    swatch->setFixedSize(20, 20);
    layout->addWidget(swatch);
    auto *menu = new QMenu(&window);
    menu->addAction(u"Dupliquer"_s);
    auto *dialog = new QDialog(&window);
    auto *dialogLabel = new QLabel(u"Feuille"_s, dialog);
    window.show();
    menu->popup(window.mapToGlobal(QPoint(0, 0)));
    dialog->show();
    QApplication::processEvents();

    for (QWidget *widget : std::initializer_list<QWidget *>{&window, sheeted, inside, moved, swatch,
                                                            menu, dialog, dialogLabel}) {
        SCOPED_TRACE(widget->metaObject()->className());
        EXPECT_TRUE(isDark(widget));
        EXPECT_EQ(StudioStyle::appearanceOf(widget), Appearance::Dark);
    }
    EXPECT_EQ(centre(swatch), StudioStyle::surface(Appearance::Dark).rgb());
    // The texts take the dark palette's text colour, not the application's.
    EXPECT_EQ(inside->palette().color(QPalette::WindowText),
              StudioStyle::palette(Appearance::Dark).color(QPalette::WindowText));

    QWidget other;
    auto *otherSwatch = new SurfaceSwatch(&other);
    otherSwatch->setFixedSize(20, 20);
    auto *otherDialog = new QDialog(&other);
    other.show();
    otherDialog->show();
    QApplication::processEvents();
    EXPECT_FALSE(isDark(&other));
    EXPECT_FALSE(isDark(otherDialog));
    EXPECT_EQ(centre(otherSwatch), StudioStyle::surface(Appearance::Light).rgb());
    menu->close();
}

// Colours baked into a widget built before it reaches its window follow it there, and a new
// application palette reaches them in a window that follows the system.
TEST(WindowAppearance, BakedColoursFollowTheWindowTheyReach)
{
    LightApplication light;
    auto *label = new QLabel(u"min"_s);
    WindowAppearance::follow(label, [label] {
        label->setStyleSheet(
            u"color: %1;"_s.arg(StudioStyle::secondary(label).name(QColor::HexArgb)));
    });
    auto *tinted = new QLabel(u"Aucun moment"_s);
    WindowAppearance::tint(tinted, QPalette::WindowText, &StudioStyle::secondary);
    auto *buttons = new QWidget;
    auto *button = new QPushButton(u"Activité"_s, buttons);
    studioButtons(buttons);
    const QString lightButtons = buttons->styleSheet();
    EXPECT_TRUE(label->styleSheet().contains(
        StudioStyle::secondary(Appearance::Light).name(QColor::HexArgb)));

    QWidget window;
    WindowAppearance::force(&window, Appearance::Dark);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(label);
    layout->addWidget(tinted);
    layout->addWidget(buttons);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(label->styleSheet().contains(
        StudioStyle::secondary(Appearance::Dark).name(QColor::HexArgb)));
    EXPECT_EQ(tinted->palette().color(QPalette::WindowText),
              StudioStyle::secondary(Appearance::Dark));
    EXPECT_NE(buttons->styleSheet(), lightButtons);
    // Qt reads "palette(button)" in a sheet from the application palette: none is left in it.
    EXPECT_FALSE(buttons->styleSheet().contains(u"palette("_s));
    EXPECT_LT(button->palette().color(QPalette::Button).lightness(), 128);

    QWidget system;
    auto *follower = new QLabel(u"Aide"_s, &system);
    WindowAppearance::tint(follower, QPalette::WindowText, &StudioStyle::secondary);
    system.show();
    StudioStyle::applyPalette(*qApp, true);
    QApplication::processEvents();
    EXPECT_EQ(follower->palette().color(QPalette::WindowText),
              StudioStyle::secondary(Appearance::Dark));
}

// An icon engine asked for a pixmap learns of no widget: it takes the colours of the widget
// being painted, so a menu's icons are light on a dark menu.
TEST(WindowAppearance, IconsTakeTheColoursOfTheWidgetBeingPainted)
{
    LightApplication light;
    QWidget window;
    WindowAppearance::force(&window, Appearance::Dark);
    auto *button = new QPushButton(&window);
    button->setIcon(FA::icon(u"plus"_s));
    button->setIconSize(QSize(32, 32));
    button->setFixedSize(60, 60);
    window.show();
    QApplication::processEvents();
    const QImage image = button->grab().toImage();
    int lightest = 0;
    for (int y = 14; y < 46; ++y) {
        for (int x = 14; x < 46; ++x)
            lightest = std::max(lightest, QColor(image.pixel(x, y)).lightness());
    }
    EXPECT_GT(lightest, 200);
}

TEST(WindowAppearance, SheetsCarryThePalettesColours)
{
    const QPalette dark = StudioStyle::palette(Appearance::Dark);
    const QString sheet = WindowAppearance::withColours(
        u"QPushButton { background: palette(button); color: palette(button-text); } "
        u"#form { background: palette(window); border: 1px solid palette(mid); }"_s,
        dark);
    EXPECT_FALSE(sheet.contains(u"palette("_s));
    EXPECT_TRUE(sheet.contains(StudioStyle::css(dark.color(QPalette::Button))));
    EXPECT_TRUE(sheet.contains(StudioStyle::css(dark.color(QPalette::ButtonText))));
    EXPECT_TRUE(sheet.contains(StudioStyle::css(dark.color(QPalette::Window))));
}
