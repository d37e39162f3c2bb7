#pragma once

#include "editor/LaunchActions.h"

#include <QWidget>

#include <functional>

namespace lumetra {

class DocumentController;
struct AppServices;

// The start window ("welcome"): the welcome view over the start actions, with the template
// sheet, the open panel and the error alert.
class StartWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fixedWidth = 980;
    static constexpr int fixedHeight = 628;

    StartWindow(DocumentController &controller, const AppServices &services,
                std::function<void(const QString &)> openWindow, QWidget *parent = nullptr);

    LaunchActions &actions() { return m_actions; }
    void showModels();
    void showImport();

private:
    void showError();

    LaunchActions m_actions;
    std::function<void(const QString &)> m_openWindow;
};

} // namespace lumetra
