#pragma once

#include "assistant/engine/AssistantReadiness.h"
#include "style/StudioStyle.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace lumetra {

class AIAccountConnections;
class AISettingsStore;

// The stores the assistant's views observe; the application's shared ones unless a test hands
// its own.
struct AssistantServices
{
    AISettingsStore &settings;
    AIAccountConnections &accounts;

    static AssistantServices shared();

    // What the readiness rule needs to know of the teacher's accounts, as they stand now.
    AssistantAccountFacts accountFacts() const;
};

// Small pieces the assistant panel and the field assistant build alike.
namespace AssistantWidgets {

QColor withAlpha(QColor color, float alpha);
void setForeground(QWidget *widget, const QColor &color);
// A wrapping label of plain text: the model's words are never read as markup.
QLabel *label(const QString &text, TextStyle style = TextStyle::Body,
              QFont::Weight weight = QFont::Normal);
// The assistant settings in a sheet over `parent`, closed by `done` (which the caller labels);
// deleted when closed.
QDialog *settingsSheet(QWidget *parent, const QString &title,
                       const std::function<QWidget *(QWidget *parent)> &settingsView,
                       QPushButton *done);

} // namespace AssistantWidgets

} // namespace lumetra
