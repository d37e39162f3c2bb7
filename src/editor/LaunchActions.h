#pragma once

#include "model/Scenario.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace lumetra {

class DocumentController;

// The work behind the start window's rows: every new scenario is written as a marked JSON
// file into the save folder and opened from there; only without a save folder does it open
// untitled.
class LaunchActions : public QObject
{
    Q_OBJECT

public:
    LaunchActions(DocumentController &controller,
                  std::function<std::optional<QString>()> chooseFolder, QObject *parent = nullptr);

    void create();
    void createWithAI();
    void useTemplate(const Scenario &scenario);
    // A file chosen in the open panel: read, decoded, then opened as a new scenario.
    void importFile(const QString &path);

    // Writes the scenario into the save folder and opens it; the start window closes once
    // the document is open and stays with the error otherwise. The import's notice, when the
    // scenario comes from a file, goes to the document's window.
    void open(const Scenario &scenario, bool startWithAI, const QString &importNotice = {});

    const std::optional<QString> &error() const { return m_error; }
    void setError(const std::optional<QString> &error);

signals:
    void errorChanged();
    void closeWelcome();

private:
    void later(const Scenario &scenario, bool startWithAI, const QString &importNotice = {});

    DocumentController &m_controller;
    std::function<std::optional<QString>()> m_chooseFolder;
    std::optional<QString> m_error;
};

} // namespace lumetra
