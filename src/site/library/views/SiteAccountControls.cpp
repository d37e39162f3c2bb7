/*
 * Shows the account model's state in two controls, a sign-in button with its waiting states and a
 * drop-down menu, and passes the user's clicks back to the model. A click starts or cancels work
 * on the model, the model emits changed(), and refresh() reads the state again. Each constructor
 * ends with a refresh(), so the first display takes the same path. The menu adds two flags set
 * from outside, locked and syncing.
 */
#include "site/library/views/SiteAccountControls.h"

#include "model/L10n.h"
#include "site/library/SiteAccountState.h"
#include "site/sync/SiteAccountModel.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QProgressBar *spinner(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    // An empty range makes the bar a busy indicator, as the length of the wait is unknown.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 6);
    return bar;
}

QColor badgeColor(AccountState::Badge badge, const QWidget *widget)
{
    switch (badge) {
    case AccountState::Badge::green:
        return QColor(0x34, 0xc7, 0x59);
    case AccountState::Badge::orange:
        return QColor(0xff, 0x95, 0x00);
    case AccountState::Badge::accent:
        break;
    }
    return StudioStyle::accent(widget);
}

// The account icon, with the state's badge as a dot in its corner.
QIcon accountIcon(const AccountState &state, qreal dpr, const QWidget *widget)
{
    QImage image = FA::render(state.symbol, 16, StudioStyle::primary(widget), dpr);
    if (state.badge) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Back to logical units, which the painter is then scaled to: an image 32 pixels wide at a
        // ratio of 2 gives a side of 16, and the dot covers 9.6 to 16 both ways, the bottom right
        // corner.
        const qreal side = image.width() / dpr;
        painter.scale(dpr, dpr);
        painter.setPen(Qt::NoPen);
        painter.setBrush(badgeColor(*state.badge, widget));
        painter.drawEllipse(QRectF(side * 0.6, side * 0.6, side * 0.4, side * 0.4));
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

SiteConnectionButton::SiteConnectionButton(SiteAccountModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_progress = spinner(this);
    m_status = new QLabel(this);
    m_cancel = new QPushButton(L10n::tr(u"Annuler"_s), this);
    m_connect = new QPushButton(this);
    studioButtons(m_connect, true);
    for (QWidget *part : {static_cast<QWidget *>(m_progress), static_cast<QWidget *>(m_status),
                          static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_connect)})
        row->addWidget(part);
    connect(m_connect, &QPushButton::clicked, this, [this] {
        // An empty optional means there is no task to hold. A QCoro coroutine runs on after its
        // Task object is destroyed, so the local can go out of scope at once without stopping the
        // sign-in.
        if (std::optional<QCoro::Task<void>> task = m_model.connect()) [[maybe_unused]]
            QCoro::Task<void> running = std::move(*task);
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Only a sign-in is cancelled from here; the check covers a click that arrives once the
        // model has moved on.
        if (m_model.action() == SiteAccountModel::Action::connecting)
            m_model.cancel();
    });
    connect(&m_model, &SiteAccountModel::changed, this, &SiteConnectionButton::refresh);
    refresh();
}

void SiteConnectionButton::refresh()
{
    using Action = SiteAccountModel::Action;
    const Action action = m_model.action();
    // The connect button and the waiting parts exclude each other: idle shows the button alone,
    // connecting the bar, text and "Annuler", disconnecting the bar and text.
    m_progress->setVisible(action != Action::idle);
    m_status->setVisible(action != Action::idle);
    m_cancel->setVisible(action == Action::connecting);
    m_connect->setVisible(action == Action::idle);
    if (action == Action::connecting) {
        m_status->setText(L10n::tr(u"Connexion dans le navigateur…"_s));
        m_status->setFont(StudioStyle::font(TextStyle::Callout));
    } else if (action == Action::disconnecting) {
        m_status->setText(L10n::tr(u"Déconnexion…"_s));
        m_status->setFont(font());
    }
    m_connect->setText(SiteAccountTexts::connectTitle(m_model));
    m_connect->setEnabled(!m_model.busy());
}

SiteAccountMenu::SiteAccountMenu(SiteAccountModel &model, QWidget *parent)
    : QToolButton(parent)
    , m_model(model)
    , m_menu(new QMenu(this))
{
    setObjectName(u"accountMenu"_s);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setText(L10n::tr(u"Compte"_s));
    setMenu(m_menu);
    connect(&m_model, &SiteAccountModel::changed, this, &SiteAccountMenu::refresh);
    refresh();
}

void SiteAccountMenu::setLocked(bool locked)
{
    // std::exchange stores the new value and returns the old one, so the menu is rebuilt only on a
    // real change.
    if (std::exchange(m_locked, locked) != locked)
        refresh();
}

void SiteAccountMenu::setSyncing(bool syncing)
{
    if (std::exchange(m_syncing, syncing) != syncing)
        refresh();
}

void SiteAccountMenu::refresh()
{
    const AccountState state(m_syncing, m_model);
    const bool disabled = m_locked || m_model.busy();
    const std::optional<QString> user = SiteAccountTexts::knownUsername(m_model);
    m_symbol = state.symbol;
    setIcon(accountIcon(state, devicePixelRatioF(), this));
    setToolTip(user ? QString(*user + u" · "_s + state.status).toHtmlEscaped()
                    : L10n::tr(u"Se connecter à Lumetra"_s));
    setAccessibleDescription(state.status);

    // Clearing deletes the actions the menu owns, which also empties the QPointers m_command and
    // m_profile until they are set again below. Callers must not keep a raw action across a
    // refresh.
    m_menu->clear();
    if (user) {
        m_menu->addSection(*user);
        m_menu->addAction(FA::icon(state.menuSymbol), state.status)->setEnabled(false);
    }
    // Copied into the action's handler, so a click opens the issuer read at this refresh. The
    // leading slash in the resolved path replaces the issuer's whole path: /a/b becomes
    // /profile.php on the same host.
    const QUrl issuer = m_model.auth().client().configuration().issuer;
    m_profile =
        m_menu->addAction(L10n::fmt(u"Ouvrir %@"_s, SiteAccountTexts::hostName(m_model)), [issuer] {
            QDesktopServices::openUrl(issuer.resolved(QUrl(u"/profile.php"_s)));
        });
    m_menu->addSeparator();
    // Signing out needs both a workspace and a connected session; with a workspace but no
    // connection, the command offers to connect.
    if (m_model.workspace() && m_model.auth().connected()) {
        m_command = m_menu->addAction(L10n::tr(u"Se déconnecter"_s), this, [this] {
            if (std::optional<QCoro::Task<void>> task = m_model.disconnect()) [[maybe_unused]]
                QCoro::Task<void> running = std::move(*task);
        });
    } else {
        m_command = m_menu->addAction(SiteAccountTexts::connectTitle(m_model), this, [this] {
            if (std::optional<QCoro::Task<void>> task = m_model.connect()) [[maybe_unused]]
                QCoro::Task<void> running = std::move(*task);
        });
    }
    m_command->setEnabled(!disabled);
}

} // namespace lumetra
