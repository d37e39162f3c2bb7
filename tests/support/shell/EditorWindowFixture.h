/*
 * Opens editor windows for tests and tears them down in order. The openWindow overloads form a
 * chain: a scenario is wrapped in a ScenarioDocument, the controller opens that as untitled, and
 * the last overload builds the window. Each window is recorded for the destructor.
 */
#pragma once

#include "editor/DocumentController.h"
#include "editor/ScenarioRules.h"
#include "shell/EditorWindow.h"
#include "support/TestAIServices.h"
#include "support/TestServices.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

namespace lumetra {

// Opens editor windows over documents of one controller (untitled unless opened from a file) and
// the test's own AI services, and closes the ones still open when the test ends so that no window
// outlives them.
class EditorWindowFixture : public ::testing::Test
{
protected:
    EditorWindow *openWindow(const Scenario &scenario, bool startWithAI,
                             const QStringList &arguments, EditorWindow::Hooks hooks)
    {
        return openWindow(ScenarioDocument(scenario, true, startWithAI), arguments,
                          std::move(hooks));
    }
    EditorWindow *openWindow(const ScenarioDocument &opened, const QStringList &arguments,
                             EditorWindow::Hooks hooks)
    {
        return openWindow(controller.openUntitled(opened), arguments, std::move(hooks));
    }
    EditorWindow *openWindow(OpenDocument *document, const QStringList &arguments,
                             EditorWindow::Hooks hooks)
    {
        EditorContext context;
        context.controller = &controller;
        context.launch = LaunchOptions::parse(arguments);
        context.merge = &ScenarioRules::undoMerge;
        context.sameContent = &ScenarioRules::sameContent;
        // The test's AI services are only a default; a hook set by the caller is kept.
        if (!hooks.ai)
            hooks.ai = &services.ai;
        auto *window =
            new EditorWindow(document, std::move(context), appServices.services, std::move(hooks));
        // The list holds QPointers, which turn null when a window is deleted, so the destructor
        // skips windows already gone.
        m_windows.append(window);
        return window;
    }
    // This body runs before the members are destroyed, so the controller and services still exist
    // while the windows close.
    ~EditorWindowFixture() override
    {
        for (const QPointer<EditorWindow> &window : m_windows) {
            if (window)
                window->closeForController();
        }
        QApplication::processEvents();
        // processEvents does not deliver deleteLater requests, so they are sent explicitly here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    test::TestAIServices services;
    test::TestServices appServices;
    DocumentController controller;
    QList<QPointer<EditorWindow>> m_windows;
};

} // namespace lumetra
