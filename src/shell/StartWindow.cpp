/*
 * Builds the fixed-size start window and ties its rows to `LaunchActions`. A row either starts an
 * action directly or first shows a dialog whose answer is passed on. Errors come back through a
 * signal and end in an alert, and the window closes when the actions ask for it. Other windows are
 * opened by identifier through the callback given at construction.
 */
#include "shell/StartWindow.h"

#include "editor/AppServices.h"
#include "model/L10n.h"
#include "richtext/views/WindowFormulas.h"
#include "shell/Dialogs.h"
#include "shell/WelcomeView.h"
#include "style/StudioAccessibility.h"
#include "welcome/AppUpdater.h"
#include "welcome/views/HelpCommands.h"
#include "welcome/views/TemplateLibrary.h"

#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

StartWindow::StartWindow(DocumentController &controller, const AppServices &services,
                         std::function<void(const QString &)> openWindow, QWidget *parent)
    : QWidget(parent)
    , m_actions(controller, [this] { return Dialogs::chooseSaveFolder(this); })
    , m_openWindow(std::move(openWindow))
{
    setWindowTitle(u"Lumetra"_s);
    setFixedSize(fixedWidth, fixedHeight);
    // The template library's previews show formulas.
    WindowFormulas::install(this, &services.formulas);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new WelcomeView([this] { m_actions.create(); }, [this] { showModels(); },
                                      [this] { showImport(); },
                                      [this] { m_actions.createWithAI(); },
                                      [this] {
                                          if (m_openWindow)
                                              m_openWindow(u"site-account"_s);
                                      },
                                      this));
    connect(&m_actions, &LaunchActions::errorChanged, this, [this] {
        // Waits for the event loop, so the alert opens after the code that raised the signal has
        // returned. A signal for a cleared error is ignored.
        if (m_actions.error())
            QTimer::singleShot(0, this, &StartWindow::showError);
    });
    connect(&m_actions, &LaunchActions::closeWelcome, this, &QWidget::close);

    // This window has no menu bar: the help and update items live behind a small button.
    auto *help = new QToolButton(this);
    help->setObjectName(u"startHelp"_s);
    help->setText(L10n::tr(u"Aide"_s));
    help->setAutoRaise(true);
    help->setPopupMode(QToolButton::InstantPopup);
    help->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *menu = new QMenu(help);
    const auto open = [this](const QString &id) {
        if (m_openWindow)
            m_openWindow(id);
    };
    HelpCommands::fill(menu, services.help, open);
    AppUpdateCommands::install(menu, services.updater, this, open);
    help->setMenu(menu);
    StudioAccessibility::exposeMenuItems(help);
    // The button is in no layout, so it needs its size before it can be placed from the bottom: at
    // a height of 24 its top is at 628 - 24 - 24 = 580. Being created after the welcome view, it
    // lies above it.
    help->adjustSize();
    help->move(40, fixedHeight - help->height() - 24);
}

void StartWindow::showModels()
{
    std::optional<Scenario> chosen;
    // The callback has to close a dialog that does not exist yet when the callback is written.
    // This pointer is filled in before `exec`, the first moment a choice can be made.
    QDialog *sheet = nullptr;
    TemplateLibrary library(
        [&](const Scenario &scenario) {
            chosen = scenario;
            sheet->accept();
        },
        this);
    sheet = &library;
    library.exec();
    // The template is used only after the dialog has closed; leaving it without a choice keeps
    // `chosen` empty and nothing happens.
    if (chosen)
        m_actions.useTemplate(*chosen);
}

void StartWindow::showImport()
{
    if (const std::optional<QString> path = Dialogs::chooseScenarioFile(this))
        m_actions.importFile(*path);
}

void StartWindow::showError()
{
    // The alert was queued, so the error may have been cleared in the meantime.
    if (!m_actions.error())
        return;
    // Copied, because the stored error is reset below.
    const QString text = *m_actions.error();
    Dialogs::alert(this, L10n::tr(u"Impossible d’ouvrir le scénario"_s), text);
    m_actions.setError(std::nullopt);
}

} // namespace lumetra
