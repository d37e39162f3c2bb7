/*
 * Brings a blank, template or imported scenario to an open document. The public entry points
 * prepare the scenario and hand it to later(), which calls open() from the event loop; open() then
 * settles on a folder, writes the file and has the controller open it. Failures end up in the
 * error text, and closeWelcome() is emitted only after the controller call has returned.
 */
#include "editor/LaunchActions.h"

#include "editor/DocumentController.h"
#include "editor/MarkedScenarioFile.h"
#include "editor/ScenarioFiles.h"
#include "model/ScenarioEdits.h"
#include "model/ScenarioFolder.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace lumetra {

LaunchActions::LaunchActions(DocumentController &controller,
                             std::function<std::optional<QString>()> chooseFolder, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_chooseFolder(std::move(chooseFolder))
{
}

void LaunchActions::later(const Scenario &scenario, bool startWithAI, const QString &importNotice)
{
    // The lambda holds copies because the caller's references may be gone when it runs; with this
    // as context, it is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, scenario, startWithAI, importNotice] {
        open(scenario, startWithAI, importNotice);
    });
}

void LaunchActions::create()
{
    later(ScenarioEdits::setRootField(Scenario::blank(), u"topPanelCollapsed"_s, false), false);
}

void LaunchActions::createWithAI() { later(Scenario::blank(), true); }

void LaunchActions::useTemplate(const Scenario &scenario) { later(scenario, false); }

void LaunchActions::importFile(const QString &path)
{
    try {
        ScenarioImporter::Report report;
        const Scenario scenario = ScenarioFiles::read(path, &report);
        // Reading is done by now, so an unreadable file reports its error at once and nothing is
        // queued.
        later(scenario, false, ScenarioImporter::notice(report));
    } catch (const UserError &error) {
        setError(error.message());
    }
}

void LaunchActions::open(const Scenario &scenario, bool startWithAI, const QString &importNotice)
{
    std::optional<QString> folder = ScenarioFolder::current();
    // The user is asked only when no save folder is set; cancelling leads to the untitled document
    // below.
    if (!folder && m_chooseFolder)
        folder = m_chooseFolder();
    if (!folder) {
        m_controller.openUntitled(ScenarioDocument(scenario, true, startWithAI), importNotice);
        emit closeWelcome();
        return;
    }
    try {
        const QString path = MarkedScenarioFile::write(scenario, startWithAI, *folder);
        m_controller.open(path, importNotice);
        emit closeWelcome();
    } catch (const UserError &error) {
        setError(error.message());
    }
}

void LaunchActions::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace lumetra
