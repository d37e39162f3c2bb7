/*
 * Lays out the start screen: brand, tagline and clickable rows on the left, an illustration on the
 * right. The view holds no state; each row carries its callback in its click connection. Rows and
 * tagline take their colours from the window's palette and compute them again when it changes,
 * with a flag that stops their own style change from starting another round.
 */
#include "shell/WelcomeView.h"

#include "model/L10n.h"
#include "style/BrandMark.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "welcome/views/WelcomeIllustration.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

using StudioStyle::css;

// A start row: icon, title and a line saying what it does. Its colours follow its window's
// palette, which the start window may force dark after the rows are made.
class StartRow : public QPushButton
{
public:
    StartRow(const QString &icon, const QString &title, const QString &detail, QWidget *parent)
        : QPushButton(parent)
    {
        setObjectName(u"startRow"_s);
        // The button's own text stays empty, as the words sit in child labels, so a screen reader
        // needs the name and description set here.
        setAccessibleName(title);
        setAccessibleDescription(detail);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(58);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 8, 16, 8);
        layout->setSpacing(14);
        m_symbol = new FA(icon, 20, this);
        layout->addWidget(m_symbol);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(1);
        m_title = new QLabel(title, this);
        m_title->setObjectName(u"startRowTitle"_s);
        m_title->setFont(StudioStyle::font(TextStyle::Headline, QFont::DemiBold));
        m_detail = new QLabel(detail, this);
        m_detail->setObjectName(u"startRowDetail"_s);
        m_detail->setFont(StudioStyle::font(TextStyle::Footnote));
        for (QLabel *label : {m_title, m_detail}) {
            // Shows the text as given; a label would otherwise try to detect rich text in it.
            label->setTextFormat(Qt::PlainText);
            texts->addWidget(label);
        }
        layout->addLayout(texts, 1);
        m_arrow = new FA(u"arrow"_s, 13, this);
        layout->addWidget(m_arrow);
        // Clicks and hovering over the icon or labels must reach the button beneath.
        // `findChildren` sees only what exists already, so this comes after the last part is made.
        for (QWidget *part : findChildren<QWidget *>())
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Comes last because it colours the symbol and the arrow, which must exist.
        restyle();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QPushButton::changeEvent(event);
        // Setting a style sheet can itself send a palette change. Without the flag, `restyle`
        // would call itself again from here.
        if (event->type() == QEvent::PaletteChange && !m_restyling)
            restyle();
    }

private:
    void restyle()
    {
        m_restyling = true;
        // Reads the window's palette rather than the row's own, so the row's own style sheet has
        // no say in the choice.
        const Appearance look = StudioStyle::appearanceOf(window()->palette());
        // The selectors use object names, so the border and background stay on the row and do not
        // spread to the labels inside. Renaming a label or the row without changing this text
        // loses its colours.
        setStyleSheet(u"#startRow { background: %1; border: 1px solid %2; border-radius: 12px; }"
                      u" #startRow:hover { border-color: %3; }"
                      u" #startRow:focus { border: 2px solid %3; }"
                      u" #startRowTitle { color: %4; } #startRowDetail { color: %5; }"_s.arg(
                          css(StudioStyle::surface(look)), css(StudioStyle::line(look)),
                          css(StudioStyle::accent(look)), css(StudioStyle::primary(look)),
                          css(StudioStyle::secondary(look))));
        // The icons get their colours by call; the style sheet has no rule for them.
        m_symbol->setColor(StudioStyle::accent(look));
        m_arrow->setColor(StudioStyle::secondary(look));
        m_restyling = false;
    }

    FA *m_symbol = nullptr;
    FA *m_arrow = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
    // True only while `restyle` runs.
    bool m_restyling = false;
};

// The secondary text colour of the window's own palette, kept when that palette changes.
class Tagline : public QLabel
{
public:
    Tagline(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setTextFormat(Qt::PlainText);
        recolour();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        // Same guard as in `StartRow`: the style sheet set by `recolour` may bring a palette
        // change back here.
        if (event->type() == QEvent::PaletteChange && !m_recolouring)
            recolour();
    }

private:
    void recolour()
    {
        m_recolouring = true;
        setStyleSheet(u"color: %1;"_s.arg(
            css(StudioStyle::secondary(StudioStyle::appearanceOf(window()->palette())))));
        m_recolouring = false;
    }

    bool m_recolouring = false;
};

QPushButton *startRow(const QString &icon, const QString &title, const QString &detail,
                      WelcomeView::Callback action, QWidget *parent)
{
    auto *button = new StartRow(icon, title, detail, parent);
    // The callback is copied into the connection, which ends with `parent`. An empty callback
    // leaves a row that shows but does nothing.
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
    auto *tagline = new Tagline(L10n::tr(u"Concevez vos scénarios pédagogiques"_s), this);
    tagline->setObjectName(u"tagline"_s);
    QFont taglineFont = tagline->font();
    // Relative to the default font: 10 points become 12.
    taglineFont.setPointSizeF(taglineFont.pointSizeF() * 1.2);
    tagline->setFont(taglineFont);
    auto *brandRow = new QHBoxLayout();
    brandRow->setSpacing(14);
    auto *mark = new BrandMark(this);
    mark->setFixedSize(52, 52);
    brandRow->addWidget(mark);
    brandRow->addWidget(brand);
    brandRow->addStretch(1);
    column->addLayout(brandRow);
    column->addWidget(tagline);
    column->addSpacing(22);

    column->addWidget(startRow(u"plus"_s, L10n::tr(u"Créer un scénario"_s),
                               L10n::tr(u"Partir d’une page blanche"_s), create, this));
    column->addWidget(startRow(u"layers"_s, L10n::tr(u"Importer un modèle"_s),
                               L10n::tr(u"Adapter un scénario prêt à l’emploi"_s), models, this));
    column->addWidget(startRow(u"import"_s, L10n::tr(u"Ouvrir un scénario partagé"_s),
                               L10n::tr(u"JSON, Word, Excel, HTML, Markdown ou CSV"_s), open,
                               this));
    column->addWidget(startRow(u"wand"_s, L10n::tr(u"Créer avec l’IA"_s),
                               L10n::tr(u"Décrire votre projet à l’assistant"_s), createWithAI,
                               this));
    // Tested before the row is built, so a view without this callback has no gap or dead row in
    // its place.
    if (account)
        column->addWidget(startRow(u"account"_s, L10n::tr(u"Mon compte et mes scénarios"_s),
                                   L10n::tr(u"Synchroniser et partager vos scénarios"_s), account,
                                   this));
    // Takes the spare height, which keeps the rows together at the top.
    column->addStretch(1);
    outer->addLayout(column, 5);

    // Shares the width 5 to 4 with the column. In a view 980 wide, margins and spacing leave 980 -
    // 96 - 40 = 844, so about 469 for the column and 375 for the picture, if their minimum sizes
    // allow it.
    outer->addWidget(new WelcomeIllustration(this), 4);
}

} // namespace lumetra
