#pragma once

#include "ai/accounts/AIServices.h"
#include "editor/DocumentController.h"
#include "editor/LaunchOptions.h"
#include "shell/ScenarioMenus.h"
#include "shell/WindowRegistry.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class QWindow;

namespace lumetra {

class EditorWindow;

// The application: its single windows by identifier, one editor window per open document,
// the shared menus, and the launch rules (only the start window at launch, files from the
// command line in editor windows, nothing restored).
class LumetraApp : public QObject
{
    Q_OBJECT

public:
    explicit LumetraApp(LaunchOptions options, QObject *parent = nullptr);

    // Opens the files given on the command line, or the start window when there are none
    // (or none could be opened).
    void start(const QStringList &files);

    WindowRegistry &windows() { return m_windows; }
    ScenarioMenus &menus() { return m_menus; }
    DocumentController &controller() { return m_controller; }
    EditorWindow *editorFor(OpenDocument *document) const;
    const LaunchOptions &options() const { return m_options; }

private:
    void openEditor(OpenDocument *document);
    void focusChanged(QWindow *focused);
    QWidget *makeSettings();
    AIServices &ai();

    LaunchOptions m_options;
    // Made when a window first needs them: reading the ChatGPT account asks the keyring.
    std::unique_ptr<AIServices> m_ai;
    // First, so that it outlives the windows that show its documents.
    DocumentController m_controller;
    WindowRegistry m_windows;
    ScenarioMenus m_menus;
    QHash<OpenDocument *, QPointer<EditorWindow>> m_editors;
};

} // namespace lumetra
