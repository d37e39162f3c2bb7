/*
 * Wraps the standard message and file dialogs, and gives a window a fixed dark palette. The
 * choosers block until the user answers and return no value on cancel, so callers need not test
 * for empty paths.
 */
#include "app/views/Dialogs.h"

#include "app/ScenarioFiles.h"
#include "model/L10n.h"
#include "model/views/ScenarioFolderChooser.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace lumetra {

void Dialogs::alert(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    // The title is repeated as the main text because macOS ignores the window title of a message
    // box.
    box.setText(title);
    box.setInformativeText(text);
    // Plain text keeps characters such as < from being read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::Warning);
    box.addButton(L10n::tr(u"Fermer"_s), QMessageBox::AcceptRole);
    box.exec();
}

std::optional<QString> Dialogs::chooseScenarioFile(QWidget *parent)
{
    QStringList patterns;
    for (const QString &extension : ScenarioFiles::extensions())
        patterns.append(u"*."_s + extension);
    // The result has the form "Scénarios (*.json *.ldj …)"; Qt takes the space-separated patterns
    // from the parentheses.
    const QString filter = L10n::tr(u"Scénarios"_s) + u" ("_s + patterns.join(u' ') + u')';
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> Dialogs::chooseSaveFile(QWidget *parent, const QString &suggestedName)
{
    const QString start =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/' +
        suggestedName + u".json"_s;
    QString path = QFileDialog::getSaveFileName(parent, L10n::tr(u"Enregistrer sous"_s), start,
                                                u"JSON (*.json)"_s);
    if (path.isEmpty())
        return std::nullopt;
    // ScenarioFiles::read() recognises JSON by its suffix, ignoring case, so the path must end
    // with it to be readable again. "plan" becomes "plan.json", "plan.md" becomes "plan.md.json",
    // and "Plan.JSON" stays as it is.
    if (!path.endsWith(u".json"_s, Qt::CaseInsensitive))
        path += u".json"_s;
    return path;
}

std::optional<QString> Dialogs::chooseSaveFolder(QWidget *parent)
{
    return ScenarioFolderChooser::choose(parent);
}

void Dialogs::applyForcedDark(QWidget *window)
{
    // Starts with no role set: roles not assigned below are resolved from the palette the window
    // would otherwise inherit.
    QPalette dark;
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor window_(0x2a, 0x2a, 0x2c);
    const QColor text(0xec, 0xec, 0xee);
    dark.setColor(QPalette::Window, window_);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window_);
    dark.setColor(QPalette::ToolTipBase, window_);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    // setColor() without a group writes the active, inactive and disabled groups alike, so the
    // greys for disabled text must come after the general colours or they would be overwritten.
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8e, 0x8e, 0x93));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8e, 0x8e, 0x93));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8e, 0x8e, 0x93));
    window->setPalette(dark);
}

} // namespace lumetra
