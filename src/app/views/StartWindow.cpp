/*
 * Shows the welcome screen in a window of fixed size and turns its choices into calls on
 * m_actions. Creating goes there directly, while templates and imports first go through a modal
 * dialog that may end without a choice. Errors come back through the errorChanged signal and are
 * shown, then cleared, by showError().
 */
#include "app/views/StartWindow.h"

#include "app/views/Dialogs.h"
#include "app/views/WelcomeView.h"
#include "model/L10n.h"
#include "welcome/views/TemplateLibrary.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

StartWindow::StartWindow(DocumentController &controller,
                         std::function<void(const QString &)> openWindow, QWidget *parent)
    : QWidget(parent)
    , m_actions(controller, [this] { return Dialogs::chooseSaveFolder(this); })
    , m_openWindow(std::move(openWindow))
{
    setWindowTitle(u"Lumetra"_s);
    setFixedSize(fixedWidth, fixedHeight);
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
        if (m_actions.error())
            QTimer::singleShot(0, this, &StartWindow::showError);
    });
    connect(&m_actions, &LaunchActions::closeWelcome, this, &QWidget::close);
}

void StartWindow::showModels()
{
    std::optional<Scenario> chosen;
    // The callback needs the dialog that is being constructed with it, so it goes through this
    // pointer, set before exec() can run the callback.
    QDialog *sheet = nullptr;
    TemplateLibrary library(
        [&](const Scenario &scenario) {
            chosen = scenario;
            sheet->accept();
        },
        this);
    sheet = &library;
    library.exec();
    // The template is used only after the dialog has ended; a dismissed dialog leaves chosen empty
    // and nothing happens.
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
    // The error may have been cleared between the signal and the timer.
    if (!m_actions.error())
        return;
    // Copied first, because the alert runs while m_actions can still change.
    const QString text = *m_actions.error();
    Dialogs::alert(this, L10n::tr(u"Impossible d’ouvrir le scénario"_s), text);
    m_actions.setError(std::nullopt);
}

} // namespace lumetra
