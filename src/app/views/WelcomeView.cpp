/*
 * Lays out the welcome screen, with the brand and a column of large buttons on one side and an
 * illustration on the other. The view decides nothing itself: each button runs the callback it was
 * given, and the owner supplies the behaviour.
 */
#include "app/views/WelcomeView.h"

#include "app/style/BrandMark.h"
#include "app/style/StudioStyle.h"
#include "model/L10n.h"
#include "welcome/views/WelcomeIllustration.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Builds one button of the column. The callback is copied into the click handler, so it lives as
// long as the connection, and an empty one makes the click do nothing.
QPushButton *startRow(const QString &title, WelcomeView::Callback action, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(u"startRow"_s);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    button->setStyleSheet(u"text-align: left; padding-left: 16px;"_s);
    QFont font = button->font();
    // Scaled from the button's current font rather than set outright, so the row follows the base
    // size: 10 points become 11.5.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    font.setBold(true);
    button->setFont(font);
    QObject::connect(button, &QPushButton::clicked, parent, [action] {
        if (action)
            action();
    });
    return button;
}

} // namespace

WelcomeView::WelcomeView(Callback create, Callback models, Callback open, Callback createWithAI,
                         Callback account, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(48, 48, 48, 40);
    outer->setSpacing(40);

    auto *column = new QVBoxLayout();
    column->setSpacing(10);
    auto *brand = new QLabel(u"Lumetra"_s, this);
    brand->setObjectName(u"brandTitle"_s);
    QFont brandFont = brand->font();
    brandFont.setPointSize(34);
    brandFont.setBold(true);
    brand->setFont(brandFont);
    auto *tagline = new QLabel(L10n::tr(u"Concevez vos scénarios pédagogiques"_s), this);
    tagline->setObjectName(u"tagline"_s);
    QFont taglineFont = tagline->font();
    taglineFont.setPointSizeF(taglineFont.pointSizeF() * 1.2);
    tagline->setFont(taglineFont);
    // Only the text colour of this label's palette is replaced; the other colours stay as they
    // were.
    QPalette secondary = tagline->palette();
    secondary.setColor(QPalette::WindowText, StudioStyle::secondary());
    tagline->setPalette(secondary);
    auto *brandRow = new QHBoxLayout();
    brandRow->setSpacing(14);
    auto *mark = new BrandMark(this);
    mark->setFixedSize(52, 52);
    brandRow->addWidget(mark);
    brandRow->addWidget(brand);
    // Takes up the spare width, which keeps the mark and the name together at the start of the
    // row.
    brandRow->addStretch(1);
    column->addLayout(brandRow);
    column->addWidget(tagline);
    column->addSpacing(22);

    column->addWidget(startRow(L10n::tr(u"Créer un scénario"_s), create, this));
    column->addWidget(startRow(L10n::tr(u"Importer un modèle"_s), models, this));
    column->addWidget(startRow(L10n::tr(u"Ouvrir un scénario partagé"_s), open, this));
    column->addWidget(startRow(L10n::tr(u"Créer avec l’IA"_s), createWithAI, this));
    // The account row exists only when a callback is given, unlike the other four, which are added
    // even with an empty one.
    if (account)
        column->addWidget(startRow(L10n::tr(u"Mon compte et mes scénarios"_s), account, this));
    // Absorbs the leftover height so the buttons stay packed at the top.
    column->addStretch(1);
    outer->addLayout(column, 5);

    // The factors 5 and 4 share the width between column and illustration: of 900 free pixels
    // about 500 and 400, as far as their minimum sizes allow.
    outer->addWidget(new WelcomeIllustration(this), 4);
}

} // namespace lumetra
