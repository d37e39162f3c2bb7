/*
 * Builds a scrolling column with the project's licence on top and one card for each entry of
 * LicenseCredits below. The licence texts are created hidden; setShowsFullText switches the
 * project's text and the caption of its button together, while each card's button is wired
 * straight to its own text. The legal notices button first sets the topic on the HelpCenter and
 * then asks the openWindow callback for the help window.
 */
#include "welcome/views/LicenseWindow.h"

#include "model/L10n.h"
#include "richtext/RichWebCoordinator.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"
#include "welcome/HelpCenter.h"
#include "welcome/LicenseCredits.h"
#include "welcome/views/InitialFocusReset.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Plain text format keeps any markup characters in a licence name or role visible as typed. The
// text can be selected with the mouse for copying.
QLabel *label(const QString &text, TextStyle style, QWidget *parent,
              QFont::Weight weight = QFont::Normal, bool secondary = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(StudioStyle::font(style, weight));
    if (secondary)
        WindowAppearance::tint(label, QPalette::WindowText, &StudioStyle::secondary);
    return label;
}

// The returned field is explicitly hidden, so it stays closed when its parent is shown, until
// setVisible(true) is called on it.
QPlainTextEdit *licenceText(const QString &text, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(text, parent);
    edit->setReadOnly(true);
    edit->setObjectName(u"licenceText"_s);
    QFont mono(u"DejaVu Sans Mono"_s);
    // The hint makes Qt choose another fixed-width font where the named one is not installed.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    edit->setFont(mono);
    edit->setMinimumHeight(220);
    edit->hide();
    return edit;
}

} // namespace

// `help` is captured by reference in the legal notices button, so it must outlive this window.
// openWindow may be empty.
LicenseWindow::LicenseWindow(HelpCenter &help, std::function<void(const QString &)> openWindow,
                             QWidget *parent)
    : QWidget(parent)
    , m_openWindow(std::move(openWindow))
{
    setWindowTitle(L10n::tr(u"Licence et crédits"_s));
    setObjectName(u"licenseWindow"_s);
    resize(720, 680);
    setMinimumSize(560, 480);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // The content takes the width of the viewport, which lets the labels wrap instead of asking
    // for a horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(12);
    scroll->setWidget(content);

    layout->addWidget(label(u"Lumetra"_s, TextStyle::Title2, content, QFont::Bold));
    // The version set on the application wins; the compiled-in LUMETRA_VERSION is used when that
    // one is empty.
    layout->addWidget(label(
        L10n::fmt(u"Version %@ · Licence MIT"_s, QCoreApplication::applicationVersion().isEmpty()
                                                     ? QStringLiteral(LUMETRA_VERSION)
                                                     : QCoreApplication::applicationVersion()),
        TextStyle::Subheadline, content, QFont::Normal, true));
    layout->addWidget(label(L10n::tr(u"Lumetra est un logiciel libre : vous pouvez l’utiliser, le "
                                     u"copier, le modifier et le distribuer selon les termes de "
                                     u"la licence MIT, sans aucune garantie."_s),
                            TextStyle::Body, content));
    auto *buttons = new QHBoxLayout();
    m_toggle = new QPushButton(content);
    m_toggle->setObjectName(u"fullTextToggle"_s);
    connect(m_toggle, &QPushButton::clicked, this, [this] { setShowsFullText(!m_fullText); });
    buttons->addWidget(m_toggle);
    auto *legal = new QPushButton(L10n::tr(u"Mentions légales"_s), content);
    connect(legal, &QPushButton::clicked, this, [this, &help] {
        // The topic is set before the window is opened, so a help window created by the callback
        // starts on the legal page. Without a callback only the topic changes.
        help.show(HelpTopic::legal);
        if (m_openWindow)
            m_openWindow(u"help"_s);
    });
    buttons->addWidget(legal);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_licence = licenceText(LicenseCredits::projectLicence(), content);
    layout->addWidget(m_licence);

    layout->addSpacing(10);
    layout->addWidget(
        label(L10n::tr(u"Composants tiers"_s), TextStyle::Headline, content, QFont::DemiBold));
    for (const Credit &credit : LicenseCredits::all()) {
        auto *card = new QFrame(content);
        card->setObjectName(u"creditCard"_s);
        card->setProperty("creditName", credit.name);
        // The #creditCard selector keeps the border on the frame; a bare rule would pass down to
        // the labels and buttons inside it. HexArgb keeps the line colour's alpha.
        card->setStyleSheet(u"#creditCard { border: 1px solid %1; border-radius: 10px; }"_s.arg(
            StudioStyle::line(content).name(QColor::HexArgb)));
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(14, 10, 14, 10);
        cardLayout->setSpacing(4);
        auto *head = new QHBoxLayout();
        head->addWidget(label(credit.name + u' ' + credit.version, TextStyle::Subheadline, card,
                              QFont::DemiBold),
                        1);
        head->addWidget(label(credit.licence, TextStyle::Footnote, card, QFont::Normal, true));
        cardLayout->addLayout(head);
        cardLayout->addWidget(label(credit.role, TextStyle::Callout, card, QFont::Normal, true));
        auto *row = new QHBoxLayout();
        auto *show = new QPushButton(L10n::tr(u"Afficher la licence"_s), card);
        show->setCheckable(true);
        row->addWidget(show);
        // A card gets a website button only when its homepage passes the same rule as links in
        // rich text.
        if (RichWebCoordinator::opensExternally(credit.homepage)) {
            auto *site = new QPushButton(L10n::tr(u"Site web"_s), card);
            // The click comes long after the loop has ended, so the lambda holds its own copy of
            // the URL rather than a reference to `credit`.
            const QUrl homepage = credit.homepage;
            connect(site, &QPushButton::clicked, this,
                    [homepage] { QDesktopServices::openUrl(homepage); });
            row->addWidget(site);
        }
        row->addStretch(1);
        cardLayout->addLayout(row);
        QPlainTextEdit *text = licenceText(LicenseCredits::text(credit), card);
        cardLayout->addWidget(text);
        // The checked state of the button is the state of the text, so no field is needed and
        // several cards can be open at once.
        connect(show, &QPushButton::toggled, text, &QWidget::setVisible);
        layout->addWidget(card);
    }
    layout->addStretch(1);

    InitialFocusReset::install(this);
    // The toggle was created without a caption; this call gives it its first one and needs both
    // m_licence and m_toggle to exist.
    setShowsFullText(false);
}

// The flag, the text's visibility and the caption change here together, whether the call comes
// from the button or from outside, so they cannot disagree.
void LicenseWindow::setShowsFullText(bool shown)
{
    m_fullText = shown;
    m_licence->setVisible(shown);
    m_toggle->setText(shown ? L10n::tr(u"Masquer le texte complet"_s)
                            : L10n::tr(u"Afficher le texte complet"_s));
}

} // namespace lumetra
