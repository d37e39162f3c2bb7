#pragma once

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

class AIAccountStatus;
class AICredentials;
class AISettingsStore;

// What the application hands the assistant's views at start-up: the settings they show and
// change, the accounts and credentials behind the requests, and the settings screen of their
// settings sheets.
struct AssistantServices
{
    AISettingsStore &settings;
    AIAccountStatus &accounts;
    AICredentials &credentials;
    // Made for a sheet; without one the sheet holds only its button.
    std::function<QWidget *(QWidget *parent)> settingsView;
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
