/*
 * Fills the account window with the library and a storage bar below it, and turns the account
 * model's message into a single alert. refresh() runs on each change signalled by the model or its
 * session and makes both match: the bar is visible while there is a storage message, the alert
 * opens when there is a message. In the other direction, closing the alert clears the message in
 * the model.
 */
#include "site/library/views/SiteAccountView.h"

#include "model/L10n.h"
#include "site/sync/SiteAccountModel.h"
#include "style/FA.h"
#include "style/PlainMessageBox.h"
#include "style/StudioStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

SiteAccountView::SiteAccountView(SiteAccountModel &model, OrganizationStore &organization,
                                 SiteLibraryShellView::Hooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setMinimumSize(760, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_library = new SiteLibraryShellView(model, organization, std::move(hooks), this);
    layout->addWidget(m_library, 1);

    m_bar = new QWidget(this);
    m_bar->setObjectName(u"storageBar"_s);
    // Without this a plain child widget does not paint the background colour of its palette.
    m_bar->setAutoFillBackground(true);
    QPalette barPalette = m_bar->palette();
    barPalette.setColor(QPalette::Window, StudioStyle::surface(this));
    m_bar->setPalette(barPalette);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(20, 10, 20, 10);
    auto *warning = new FA(u"exclamationmark.triangle"_s, 13, m_bar);
    warning->setColor(StudioStyle::secondary(this));
    bar->addWidget(warning);
    m_barText = new QLabel(m_bar);
    m_barText->setTextFormat(Qt::PlainText);
    m_barText->setFont(StudioStyle::font(TextStyle::Callout));
    QPalette textPalette = m_barText->palette();
    textPalette.setColor(QPalette::WindowText, StudioStyle::secondary(this));
    m_barText->setPalette(textPalette);
    m_barText->setWordWrap(true);
    bar->addWidget(m_barText, 1);
    layout->addWidget(m_bar);

    connect(&m_model, &SiteAccountModel::changed, this, &SiteAccountView::refresh);
    connect(&m_model.auth(), &SiteAccountAuth::changed, this, &SiteAccountView::refresh);
    refresh();
}

void SiteAccountView::refresh()
{
    const QString &storage = m_model.auth().storageMessage();
    m_bar->setVisible(!storage.isEmpty());
    m_barText->setText(storage);

    const std::optional<QString> &message = m_model.message();
    if (!message) {
        // The message was cleared elsewhere, so the alert goes too; its finished handler then
        // finds no message and leaves the model alone.
        if (m_alert)
            m_alert->close();
        return;
    }
    // One alert at a time: a new message replaces the text of the present one. m_alert is a
    // QPointer and turns null once the closed box is deleted.
    if (m_alert) {
        PlainMessageBox::setInformativeText(*m_alert, *message);
        return;
    }
    auto *alert = new QMessageBox(QMessageBox::Information, L10n::tr(u"Mon compte"_s),
                                  L10n::tr(u"Mon compte"_s), QMessageBox::NoButton, this);
    PlainMessageBox::setInformativeText(*alert, *message);
    // As the only button it also answers Escape and the title bar's close, so each of these ends
    // in finished.
    alert->addButton(L10n::tr(u"Fermer"_s), QMessageBox::AcceptRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    // Every way of closing it clears the message, so that the next one shows again.
    connect(alert, &QMessageBox::finished, this, [this] {
        if (m_model.message())
            m_model.setMessage(std::nullopt);
    });
    m_alert = alert;
    alert->open();
}

void SiteAccountView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Nothing of the window starts out typing: the search field would take the first keys.
    QTimer::singleShot(focusDelayMs, this, [this] {
        // Asked of the window, as the focused widget may lie outside this view. This follows each
        // show event, so a window shown again loses its focus too.
        if (QWidget *focused = window()->focusWidget())
            focused->clearFocus();
    });
}

} // namespace lumetra
