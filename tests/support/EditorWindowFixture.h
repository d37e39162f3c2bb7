/*
 * Gives editor tests their services, one controller and a way to open windows on it. Windows are
 * tracked through weak pointers, so a test may close or delete one itself, and the destructor
 * deals with those that remain.
 */
#pragma once

#include "editor/DocumentController.h"
#include "editor/ScenarioRules.h"
#include "shell/EditorWindow.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

namespace lumetra {

// Opens editor windows over untitled documents of one controller, and closes the ones still
// open when the test ends so that no window outlives its controller.
class EditorWindowFixture : public ::testing::Test
{
protected:
    EditorWindow *openWindow(const Scenario &scenario, bool startWithAI,
                             const QStringList &arguments, EditorWindow::Hooks hooks)
    {
        OpenDocument *document =
            controller.openUntitled(ScenarioDocument(scenario, true, startWithAI));
        EditorContext context;
        context.controller = &controller;
        context.launch = LaunchOptions::parse(arguments);
        context.merge = &ScenarioRules::undoMerge;
        context.sameContent = &ScenarioRules::sameContent;
        auto *window =
            new EditorWindow(document, std::move(context), appServices.services, std::move(hooks));
        // QPointer turns null when the window is deleted, which the teardown loop relies on.
        m_windows.append(window);
        return window;
    }
    ~EditorWindowFixture() override
    {
        for (const QPointer<EditorWindow> &window : m_windows) {
            if (window)
                window->closeForController();
        }
        // Runs the events that closing has queued while the controller and services still exist.
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the services declared first outlive the
    // controller.
    test::TestServices appServices;
    DocumentController controller;
    QList<QPointer<EditorWindow>> m_windows;
};

} // namespace lumetra
