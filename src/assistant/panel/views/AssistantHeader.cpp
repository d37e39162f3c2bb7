/*
 * Shows which service and model are chosen and lets the user change them. The menu is emptied and
 * filled from the settings store as it opens, so it needs no updates in between, and its choices
 * go straight back to the store. The button's title is not tied to the store: it changes when the
 * owner calls refresh(). Requests for a new conversation or the settings are passed on as signals.
 * The store and the guard are held by reference and must outlive the header.
 */
#include "assistant/panel/views/AssistantHeader.h"

#include "ai/accounts/AISettingsStore.h"
#include "assistant/engine/AssistantRunGuard.h"
#include "assistant/engine/views/AssistantWidgets.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/IconButton.h"
#include "style/StudioStyle.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

using AssistantWidgets::label;
using AssistantWidgets::withAlpha;

namespace {

// The panel's badge: the wand on an accent gradient.
class Badge : public QWidget
{
public:
    Badge() { setFixedSize(30, 30); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = palette().color(QPalette::Highlight);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, accent);
        gradient.setColorAt(1, withAlpha(accent, 0.7f));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
        // The icon is rendered in device pixels, then sized in logical units for centring: 28
        // pixels at a ratio of 2 span 14 units and start at (30 - 14) / 2 = 8.
        const QImage icon = FA::render(u"wand"_s, 14, Qt::white, devicePixelRatioF());
        const QSizeF size = QSizeF(icon.size()) / icon.devicePixelRatio();
        painter.drawImage(
            QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size),
            icon);
    }
};

// Lower-case names for the end of the submenu's title, unlike the entries themselves; a value
// other than low or medium reads as high.
QString effortName(AIEffort effort)
{
    if (effort == AIEffort::low)
        return L10n::tr(u"réduit"_s);
    if (effort == AIEffort::medium)
        return L10n::tr(u"moyen"_s);
    return L10n::tr(u"élevé"_s);
}

} // namespace

AssistantHeader::AssistantHeader(AISettingsStore &settings, const AssistantRunGuard &guard,
                                 QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_guard(guard)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    row->addWidget(new Badge);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(label(u"Assistant"_s, TextStyle::Headline, QFont::DemiBold));
    m_menuButton = new QToolButton;
    m_menuButton->setAutoRaise(true);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setFont(StudioStyle::font(TextStyle::Caption));
    m_menuButton->setStyleSheet(
        u"QToolButton { border: none; padding: 0 14px 0 0; } QToolButton::menu-indicator { "
        u"subcontrol-position: right center; }"_s);
    m_menu = new QMenu(m_menuButton);
    // setMenu() does not take ownership; the menu is freed as a child of the button.
    m_menuButton->setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &AssistantHeader::fillModelMenu);
    titles->addWidget(m_menuButton, 0, Qt::AlignLeft);
    row->addLayout(titles);
    row->addStretch();
    m_newConversation = new IconButton(L10n::tr(u"Nouvelle conversation"_s), u"plus"_s, 13,
                                       [this] { emit newConversationRequested(); });
    row->addWidget(m_newConversation);
    m_settingsButton = new IconButton(L10n::tr(u"Réglages de l’assistant"_s), u"settings"_s, 13,
                                      [this] { emit settingsRequested(); });
    row->addWidget(m_settingsButton);
}

// Takes the service from the store but the model's name from the caller. Neither the model nor the
// conversation can be changed from here during a run.
void AssistantHeader::refresh(bool ready, const QString &modelName, bool busy, bool canStartOver)
{
    const AIProvider provider = m_settings.configuration().resolvedProvider();
    m_menuButton->setText(ready ? provider.label() + u" · "_s + modelName
                                : L10n::tr(u"Choisir un modèle…"_s));
    m_menuButton->setEnabled(!busy);
    m_newConversation->setEnabled(!busy && canStartOver);
}

void AssistantHeader::fillModelMenu()
{
    m_menu->clear();
    const AIConfiguration configuration = m_settings.configuration();
    const AIProvider provider = configuration.resolvedProvider();
    for (const AIModel &model : m_settings.models()) {
        // The name is optional; a model without one is listed by its id.
        const QString title = model.name ? *model.name : model.id;
        QAction *action = m_menu->addAction(title);
        if (model.id == configuration.model)
            action->setIcon(FA::icon(u"checkmark"_s));
        // Copied for the slot, which runs long after the loop's reference has gone.
        const QString id = model.id;
        connect(action, &QAction::triggered, this, [this, id] { m_settings.selectModel(id); });
    }
    // The effort is offered when the guard finds the configuration ready and the service supports
    // the setting; otherwise the submenu and its separator are both left out.
    if (m_guard.ready(configuration) && provider.supportsEffort()) {
        m_menu->addSeparator();
        QMenu *effort = m_menu->addMenu(
            L10n::fmt(u"Effort de réflexion : %@"_s, effortName(configuration.effort)));
        // Exclusive by default, so the three levels behave as radio buttons; as a child of the
        // submenu it goes with it.
        auto *group = new QActionGroup(effort);
        const std::pair<AIEffort, QString> options[] = {
            {AIEffort::low, L10n::tr(u"Réduit (plus rapide)"_s)},
            {AIEffort::medium, L10n::tr(u"Moyen"_s)},
            {AIEffort::high, L10n::tr(u"Élevé (plus lent)"_s)},
        };
        for (const auto &[value, title] : options) {
            QAction *action = effort->addAction(title);
            action->setCheckable(true);
            action->setChecked(value == configuration.effort);
            group->addAction(action);
            const AIEffort chosen = value;
            connect(action, &QAction::triggered, this,
                    [this, chosen] { m_settings.selectEffort(chosen); });
        }
    }
    QList<AIConfiguration> others;
    for (const AIConfiguration &saved : m_settings.savedConfigurations()) {
        // The current service is already represented by its models above, so configurations saved
        // for it are skipped.
        if (saved.resolvedProvider() != provider)
            others.append(saved);
    }
    if (!others.isEmpty()) {
        m_menu->addSeparator();
        for (const AIConfiguration &other : others) {
            const AIProvider otherProvider = other.resolvedProvider();
            QAction *action =
                m_menu->addAction(L10n::fmt(u"%@ · %@"_s, otherProvider.label(), other.model));
            // The entry names the saved model, but what is handed to the store is the service
            // alone.
            connect(action, &QAction::triggered, this,
                    [this, otherProvider] { m_settings.selectProvider(otherProvider); });
        }
    }
    if (!m_settings.models().isEmpty())
        m_menu->addSeparator();
    // Added whatever the settings hold, so the menu has at least this entry before any service is
    // configured.
    connect(m_menu->addAction(L10n::tr(u"Choisir un service…"_s)), &QAction::triggered, this,
            &AssistantHeader::settingsRequested);
}

} // namespace lumetra
