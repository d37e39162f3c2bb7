/*
 * Shows the teacher's context as a titled group with a multi-line editor above an explanatory
 * footer, and keeps that editor in step with the settings store. Typing sends the whole text to
 * the store, and a change the store announces comes back to the editor. The store is held by
 * reference, so it has to outlive this widget.
 */
#include "ai/accounts/views/TeacherProfileSection.h"

#include "ai/accounts/AISettingsStore.h"
#include "model/L10n.h"
#include "style/StudioStyle.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

TeacherProfileSection::TeacherProfileSection(AISettingsStore &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const QString title = L10n::tr(u"Mon contexte d’enseignement"_s);
    auto *group = new QGroupBox(title, this);
    auto *layout = new QVBoxLayout(group);
    m_editor = new QPlainTextEdit(group);
    m_editor->setObjectName(u"teacherProfile"_s);
    m_editor->setAccessibleName(title);
    m_editor->setFont(StudioStyle::font(TextStyle::Body));
    m_editor->setMinimumHeight(130);
    m_editor->setTabChangesFocus(true);
    m_editor->setPlaceholderText(
        L10n::tr(u"Exemple :\nJ’enseigne le français au collège en France (cycle 3 et 4), surtout "
                 u"en 6e.\nSéances de 55 minutes, classes de 25 élèves, vidéoprojecteur et "
                 u"tablettes.\nRéférentiels : Socle commun et CRCN/Pix.\nJe privilégie le travail "
                 u"en îlots et des consignes courtes."_s));
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::PlaceholderText, StudioStyle::tertiary(this));
    m_editor->setPalette(palette);
    // Filled before the signals below are connected, so loading the stored text does not write it
    // straight back to the store.
    m_editor->setPlainText(settings.teacherProfile());
    layout->addWidget(m_editor);
    auto *footer = new QLabel(
        L10n::tr(u"Matière, niveaux, système scolaire, durée des séances, effectifs, équipement, "
                 u"référentiels, habitudes… L’assistant et l’Aide IA en tiennent compte sans vous "
                 u"les redemander ; une demande précise reste prioritaire. Ce texte est transmis "
                 u"au service choisi avec chaque demande."_s),
        group);
    footer->setWordWrap(true);
    footer->setFont(StudioStyle::font(TextStyle::Footnote));
    QPalette secondary = footer->palette();
    secondary.setColor(QPalette::WindowText, StudioStyle::secondary(this));
    footer->setPalette(secondary);
    layout->addWidget(footer);
    outer->addWidget(group);

    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { m_settings.setTeacherProfile(m_editor->toPlainText()); });
    // A text cut to the limit, or set elsewhere, shows as stored.
    connect(&m_settings, &AISettingsStore::teacherProfileChanged, this,
            [this](const QString &profile) {
                // Stops the two connections from feeding each other: setPlainText emits
                // textChanged, which stores again. It also spares the cursor and the undo history
                // while the teacher types, since setPlainText resets both. When the stored text
                // matches what was typed, nothing is rewritten.
                if (m_editor->toPlainText() != profile)
                    m_editor->setPlainText(profile);
            });
}

} // namespace lumetra
