/*
 * Builds one window holding samples of the design system, then grabs it under the light and the
 * dark palette. makeGallery() fills a single column from top to bottom: icons, type badges and
 * strips, buttons, form and activity cards, then glass and card surfaces. It shows the window and
 * sends hover events before handing it back, so the caller grabs a laid-out window with two
 * widgets hovered. The test applies the palette first and builds a new gallery for each
 * appearance. The automatic checks are few (the background colour and a difference between the two
 * images); the rest is for the eye, through PNG files saved on request.
 */
#include "richtext/views/ExpandableText.h"
#include "style/ActionLabel.h"
#include "style/FA.h"
#include "style/FlowLayout.h"
#include "style/HoverLift.h"
#include "style/IconButton.h"
#include "style/LazyTextField.h"
#include "style/SectionTitle.h"
#include "style/StudioField.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"
#include "style/TypeBadge.h"
#include "style/TypeStrip.h"
#include "support/style/PaletteScope.h"
#include "support/style/WidgetInput.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <memory>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Hands back the widget it was given, so that creating and styling a card fit in one expression.
// The defaults are the usual card; the flat sample further down passes 0 and false to show the
// other extreme.
QWidget *card(QWidget *content, qreal radius = 16, bool shadow = true)
{
    studioCard(content, radius, shadow);
    return content;
}

// Every piece of the design system once, to look at in both appearances.
std::unique_ptr<QWidget> makeGallery()
{
    // The root owns the whole tree: layouts give their widgets a parent, so the bare new calls
    // below need no delete, and dropping the returned pointer frees everything.
    auto root = std::make_unique<QWidget>();
    // Without this fill the margins would not be painted with the palette's window colour, which
    // the test reads back at pixel (2, 2).
    root->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(root.get());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    column->addWidget(new SectionTitle(u"Icônes"_s));
    auto *icons = new QWidget;
    auto *flow = new FlowLayout(10, icons);
    QStringList names = StudioStyle::symbols().keys();
    // Sorted so that the icons keep the same places from run to run. The unknown name is added
    // after the sort to stay last; it shows the fallback drawing next to the real icons.
    names.sort();
    names << u"inconnu"_s;
    for (const QString &name : names) {
        auto *cell = new QWidget;
        auto *v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(new FA(name, 16), 0, Qt::AlignHCenter);
        auto *label = new QLabel(name);
        label->setFont(StudioStyle::font(TextStyle::Caption));
        v->addWidget(label, 0, Qt::AlignHCenter);
        // One width for all cells lines the icons up in columns, however long the name under them
        // is.
        cell->setFixedWidth(78);
        flow->addWidget(cell);
    }
    column->addWidget(icons);

    auto *types = new QHBoxLayout;
    for (const QString &type : {u"undefined"_s, u"read"_s, u"investigate"_s, u"practice"_s,
                                u"produce"_s, u"discuss"_s, u"collaborate"_s})
        types->addWidget(new TypeBadge(type, 34));
    // The same type a second time at 50 instead of 34, to compare how the badge scales.
    types->addWidget(new TypeBadge(u"read"_s, 50));
    types->addStretch(1);
    column->addLayout(types);

    // The six values add up to 110, so they are not percentages of a whole.
    column->addWidget(new TypeStrip({{u"read"_s, 20},
                                     {u"investigate"_s, 10},
                                     {u"practice"_s, 30},
                                     {u"produce"_s, 15},
                                     {u"discuss"_s, 10},
                                     {u"collaborate"_s, 25}},
                                    8));
    // A strip with no entries at all, to see that an empty list still gives a widget that can be
    // laid out.
    column->addWidget(new TypeStrip({}, 8));

    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto *plain = new QWidget;
    auto *plainRow = new QHBoxLayout(plain);
    plainRow->setContentsMargins(0, 0, 0, 0);
    auto *importButton = new QPushButton;
    ActionLabel::apply(*importButton, u"Importer"_s, u"import"_s);
    plainRow->addWidget(importButton);
    plainRow->addWidget(new QPushButton(u"Annuler"_s));
    auto *disabled = new QPushButton(u"Désactivé"_s);
    disabled->setEnabled(false);
    plainRow->addWidget(disabled);
    auto *menu = new QToolButton;
    menu->setText(u"Affichage"_s);
    menu->setPopupMode(QToolButton::InstantPopup);
    plainRow->addWidget(menu);
    // The look is set on the container, not on a button, which is why bordered and prominent
    // buttons sit in two separate parents. Both calls come after the buttons have been added.
    studioButtons(plain, false);
    row->addWidget(plain);
    auto *main = new QWidget;
    auto *mainRow = new QHBoxLayout(main);
    mainRow->setContentsMargins(0, 0, 0, 0);
    auto *create = new QPushButton;
    ActionLabel::apply(*create, u"Créer"_s, u"plus"_s);
    mainRow->addWidget(create);
    studioButtons(main, true);
    row->addWidget(main);
    row->addWidget(new IconButton(u"Fermer"_s, u"close"_s, 12, {}));
    auto *hovered = new IconButton(u"Agrandir"_s, u"expand"_s, 12, {});
    row->addWidget(hovered);
    auto *off = new IconButton(u"Désactivé"_s, u"sidebar"_s, 12, {});
    off->setEnabled(false);
    row->addWidget(off);
    row->addWidget(new ActionLabel(u"Assistant"_s, u"wand"_s));
    row->addStretch(1);
    column->addWidget(buttons);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(18);
    // The card is styled while still empty and gets its layout afterwards; the glass samples below
    // do it the other way round.
    auto *form = card(new QWidget);
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(16, 16, 16, 16);
    formColumn->addWidget(new SectionTitle(u"Paramètres"_s));
    auto *title = new StudioField(u"Titre du scénario"_s);
    title->setText(u"Découvrir la photosynthèse"_s);
    formColumn->addWidget(title);
    formColumn->addWidget(new StudioField(u"Public visé"_s));
    // The flag asks for the multi-line editor. Three lines of text lie between its minimum of two
    // and its maximum of twenty, so the field shows exactly three.
    auto *notes = new StudioField(u"Objectifs"_s, true);
    notes->setText(
        u"Observer une feuille\nMesurer l’oxygène produit\nExpliquer le rôle de la lumière"_s);
    formColumn->addWidget(notes);
    formColumn->addStretch(1);
    cards->addWidget(form, 1);

    auto *activity = card(new QWidget, 20);
    auto *activityColumn = new QVBoxLayout(activity);
    activityColumn->setContentsMargins(16, 16, 16, 16);
    auto *head = new QHBoxLayout;
    head->addWidget(new TypeBadge(u"investigate"_s, 28));
    auto *lazy = new LazyTextField(u"Titre de l’activité"_s, StudioStyle::font(TextStyle::Headline),
                                   1, 3, 3);
    // Long enough to wrap beside the badge, so that the resting text is seen on more than one
    // line.
    lazy->setText(u"Enquêter sur les plantes du jardin de l’école avec une loupe et un carnet"_s);
    head->addWidget(lazy, 1);
    activityColumn->addLayout(head);
    // Left without text on purpose: the resting field then shows its placeholder.
    auto *empty = new LazyTextField(u"Titre de l’activité"_s,
                                    StudioStyle::font(TextStyle::Headline), 1, 3, 3);
    activityColumn->addWidget(empty);
    auto *description = new ExpandableText(u"Description"_s);
    // One text mixes a heading, bold, italic, a list, a quote, a formula, inline code and a link,
    // so that the ways blocks follow one another can be judged together. The doubled backslash
    // gives the formula a single one.
    description->setText(
        u"### Observation\n\nLes élèves **observent** des feuilles et *notent* :\n\n- la couleur\n"
        u"- la forme\n\n> Regarder avant de toucher.\n\n$$\n6CO_2 + 6H_2O \\to C_6H_{12}O_6\n$$\n\n"
        u"Puis ils comparent avec `le manuel` et [le site](https://example.org)."_s);
    activityColumn->addWidget(description);
    activityColumn->addWidget(new ExpandableText(u"Consignes"_s));
    cards->addWidget(activity, 1);
    column->addLayout(cards);

    auto *surfaces = new QHBoxLayout;
    surfaces->setSpacing(18);
    auto *glass = new QWidget;
    auto *glassRow = new QHBoxLayout(glass);
    glassRow->setContentsMargins(16, 12, 16, 12);
    glassRow->addWidget(new FA(u"wand"_s, 14));
    glassRow->addWidget(new QLabel(u"Surface flottante (rayon 20)"_s));
    glassSurface(glass, 20, true);
    surfaces->addWidget(glass);
    auto *pill = new QWidget;
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(12, 4, 12, 4);
    pillRow->addWidget(new FA(u"clock"_s, 11));
    pillRow->addWidget(new QLabel(u"45 min"_s));
    // Takes no radius: a capsule rounds by half its height, so a pill 30 high gets 15.
    glassCapsule(pill);
    surfaces->addWidget(pill);
    auto *lifted = card(new QWidget);
    auto *liftedRow = new QHBoxLayout(lifted);
    liftedRow->setContentsMargins(16, 12, 16, 12);
    liftedRow->addWidget(new QLabel(u"Carte soulevée au survol"_s));
    HoverLift::apply(lifted);
    surfaces->addWidget(lifted);
    auto *flat = card(new QWidget, 0, false);
    auto *flatRow = new QHBoxLayout(flat);
    flatRow->setContentsMargins(16, 12, 16, 12);
    flatRow->addWidget(new QLabel(u"Carte sans ombre, rayon 0"_s));
    surfaces->addWidget(flat);
    surfaces->addStretch(1);
    column->addLayout(surfaces);
    column->addStretch(1);

    // Sized before it is shown, so that the first layout already has the dimensions of the final
    // picture.
    root->resize(1100, 900);
    root->show();
    // Hover the second icon button and the lifted card, as a pointer would.
    for (QWidget *w : {static_cast<QWidget *>(hovered), lifted}) {
        // The cast above gives both list elements one type, which the braced list needs. The same
        // point serves as local, window and global position. No leave event follows, so both
        // widgets are still hovered when the caller grabs them.
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QApplication::sendEvent(w, &enter);
    }
    lumetra::test::spin(600);
    return root;
}

} // namespace

TEST(Gallery, DrawsBothAppearances)
{
    const test::PaletteScope palette;
    QImage images[2];
    for (bool dark : {false, true}) {
        // Must come before makeGallery(): the widgets are then created under the palette they are
        // drawn with, and no pass reuses widgets of the other one.
        StudioStyle::applyPalette(*qApp, dark);
        auto gallery = makeGallery();
        // The bool is the index: light goes to images[0], dark to images[1].
        images[dark] = gallery->grab().toImage();
        // Pixel (2, 2) lies inside the 24 pixel margin, where nothing but the root's background is
        // painted.
        EXPECT_EQ(images[dark].pixelColor(2, 2).rgb(),
                  StudioStyle::canvas(dark ? Appearance::Dark : Appearance::Light).rgb());
        const QString path = dark ? u"/tmp/gallery-dark.png"_s : u"/tmp/gallery-light.png"_s;
        // Files are written only when the variable is set, whatever its value, so an ordinary run
        // leaves nothing behind.
        if (qEnvironmentVariableIsSet("LUMETRA_GALLERY")) {
            EXPECT_TRUE(images[dark].save(path));
        }
    }
    EXPECT_NE(images[0], images[1]);
}
