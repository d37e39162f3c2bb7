/*
 * Shows the stored save folder and lets the user reveal or change it. The settings are the source:
 * refresh() reads them into m_shown, the full display text, and elide() derives the label's text
 * from that for the current width. Construction, the choose button and window activation lead to
 * refresh(), while a resize only needs elide().
 */
#include "shell/ScenarioFolderSection.h"

#include "model/L10n.h"
#include "model/ScenarioFolder.h"
#include "shell/Dialogs.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QString storedPath()
{
    return QSettings().value(QString::fromUtf16(ScenarioFolder::kSettingKey)).toString();
}

} // namespace

QString ScenarioFolderSection::displayPath(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return u"~"_s;
    // The slash keeps sibling folders out: with a home of /home/u, /home/u/Docs becomes ~/Docs,
    // but /home/u2 is left as it is.
    if (path.startsWith(home + u'/'))
        return u"~"_s + path.mid(home.size());
    return path;
}

ScenarioFolderSection::ScenarioFolderSection(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(L10n::tr(u"Scénarios"_s), this);
    auto *layout = new QVBoxLayout(group);
    auto *form = new QFormLayout();
    m_path = new QLabel(group);
    m_path->setTextFormat(Qt::PlainText);
    // Secondary text, not a disabled one: the folder must stay readable.
    WindowAppearance::tint(m_path, QPalette::WindowText, &StudioStyle::secondary);
    m_path->setMinimumWidth(120);
    // Ignoring the width hint stops a long path from widening the window, and stops each newly
    // elided text from influencing the width it was cut for.
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    form->addRow(L10n::tr(u"Dossier"_s), m_path);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_show = new QPushButton(L10n::tr(u"Afficher dans le gestionnaire de fichiers"_s), group);
    m_choose = new QPushButton(group);
    buttons->addWidget(m_show);
    buttons->addWidget(m_choose);
    layout->addLayout(buttons);
    auto *footer = new QLabel(L10n::tr(u"Les scénarios créés ou importés depuis l’accueil y sont "
                                       u"enregistrés automatiquement au format JSON."_s),
                              group);
    footer->setWordWrap(true);
    WindowAppearance::tint(footer, QPalette::WindowText, &StudioStyle::secondary);
    layout->addWidget(footer);
    outer->addWidget(group);

    connect(m_show, &QPushButton::clicked, this, [] {
        // The folder is looked up again at the click, since it may have changed since the button
        // was last shown; without one, nothing happens.
        if (const std::optional<QString> folder = ScenarioFolder::current())
            QDesktopServices::openUrl(QUrl::fromLocalFile(*folder));
    });
    connect(m_choose, &QPushButton::clicked, this, [this] {
        Dialogs::chooseSaveFolder(window());
        // Runs whatever the dialog's outcome, as the stored path is simply read again.
        refresh();
    });
    refresh();
}

void ScenarioFolderSection::refresh()
{
    const QString path = storedPath();
    const QString shown = path.isEmpty() ? L10n::tr(u"Non choisi"_s) : displayPath(path);
    m_shown = shown;
    elide();
    // Tooltips detect rich text by themselves, so the path is escaped to keep characters such as <
    // and & literal. It is the full path, without the ~ or the elision.
    m_path->setToolTip(path.toHtmlEscaped());
    // A path can be stored while current() yields no folder; the path then stays displayed but the
    // button is hidden.
    m_show->setVisible(!path.isEmpty() && ScenarioFolder::current().has_value());
    m_choose->setText(path.isEmpty() ? L10n::tr(u"Choisir…"_s) : L10n::tr(u"Modifier…"_s));
}

void ScenarioFolderSection::elide()
{
    // Cuts from m_shown, not from the label's own text, so that widening brings back the hidden
    // characters. The floor of 120 matches the label's minimum width, for calls made before it is
    // laid out.
    m_path->setText(
        m_path->fontMetrics().elidedText(m_shown, Qt::ElideMiddle, qMax(120, m_path->width())));
}

void ScenarioFolderSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A folder chosen elsewhere shows as soon as the window comes forward.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refresh();
}

void ScenarioFolderSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

} // namespace lumetra
