/*
 * Turns the participants of a session into what the interface shows: colors, lists of names,
 * sentences on what each person is doing, tooltips and initials. The functions keep no state
 * besides the constant palette, and the sentences are built from a participant's focus and the
 * table of field names. The source texts are French and go through L10n.
 */
#include "site/sync/views/CollaborationStyle.h"

#include "model/L10n.h"
#include "site/sync/CollaborationSession.h"

#include <QStringList>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace lumetra::CollaborationStyle {

// color() picks by remainder, so changing the number or order of the entries gives users other
// colors, and the list must not be empty.
const QList<QColor> &palette()
{
    // Orange, pink, purple, teal, green, indigo, red, mint.
    static const QList<QColor> colors{QColor(0xFF9500), QColor(0xFF2D55), QColor(0xAF52DE),
                                      QColor(0x30B0C7), QColor(0x34C759), QColor(0x5856D6),
                                      QColor(0xFF3B30), QColor(0x00C7BE)};
    return colors;
}

QColor color(qint64 userID)
{
    // The remainder first: the absolute value of the smallest id does not exist.
    const qint64 count = palette().size();
    // With 8 colors, id 10 gives 2, purple; id -9 gives -1, then 1, pink.
    qint64 index = userID % count;
    if (index < 0)
        index = -index;
    return palette().at(qsizetype(index));
}

// The first participant decides the color; an invalid QColor stands for nobody.
QColor color(const QList<SiteParticipant> &participants)
{
    return participants.isEmpty() ? QColor() : color(participants.first().userId);
}

QHash<QString, QString> fieldNames()
{
    return {
        {u"description"_s, L10n::tr(u"la description"_s)},
        {u"instructions"_s, L10n::tr(u"les consignes"_s)},
        {u"notes"_s, L10n::tr(u"les notes"_s)},
        {u"objectives"_s, L10n::tr(u"les objectifs"_s)},
        {u"intentions"_s, L10n::tr(u"les intentions"_s)},
        {u"title"_s, L10n::tr(u"le titre"_s)},
        {u"duration"_s, L10n::tr(u"la durée"_s)},
        {u"type"_s, L10n::tr(u"le type"_s)},
        {u"tools"_s, L10n::tr(u"les compétences"_s)},
        {u"name"_s, L10n::tr(u"le titre"_s)},
        {u"command"_s, L10n::tr(u"la commande institutionnelle"_s)},
        {u"personas"_s, L10n::tr(u"les objectifs de la formation"_s)},
        {u"teacherMaterials"_s, L10n::tr(u"le matériel enseignant"_s)},
    };
}

QString names(const QList<SiteParticipant> &participants)
{
    QStringList list;
    for (const SiteParticipant &participant : distinctUsers(participants))
        list.append(participant.username);
    // No name gives an empty string and one is returned alone. Three give "A, B et C", since the
    // last is taken off before the others are joined.
    if (list.size() < 2)
        return list.value(0);
    const QString last = list.takeLast();
    return list.join(u", "_s) + L10n::tr(u" et "_s) + last;
}

QString activityDescription(const SiteParticipant &participant)
{
    if (!participant.focus)
        return L10n::tr(u"Consulte le scénario"_s);
    const QStringList parts = splitFocus(*participant.focus);
    std::optional<QString> phrase;
    // Only a focus of three parts can name a field. The parts activity, an id and title give
    // "Modifie le titre d’une activité"; an unknown third part leaves the phrase empty and gives
    // "Modifie une activité".
    if (parts.size() == 3) {
        const QHash<QString, QString> table = fieldNames();
        if (const auto found = table.constFind(parts[2]); found != table.cend())
            phrase = *found;
    }
    // A focus without colon is no item's, whatever its text.
    const QString kind = parts.size() > 1 ? parts[0] : QString();
    if (kind == u"activity"_s)
        return phrase ? L10n::fmt(u"Modifie %@ d’une activité"_s, *phrase)
                      : L10n::tr(u"Modifie une activité"_s);
    if (kind == u"moment"_s)
        return phrase ? L10n::fmt(u"Modifie %@ d’un moment"_s, *phrase)
                      : L10n::tr(u"Modifie un moment"_s);
    return phrase ? L10n::fmt(u"Modifie %@"_s, *phrase)
                  : L10n::tr(u"Modifie les paramètres du scénario"_s);
}

QString toolbarHelp(const CollaborationSession &session)
{
    const QList<SiteParticipant> people = session.people();
    if (people.isEmpty())
        return session.shared() ? L10n::tr(u"Scénario partagé · gérer les enseignants invités"_s)
                                : L10n::tr(u"Partager ce scénario avec des collègues"_s);
    QStringList lines;
    // Only the activity is lowercased, since it follows the name on the line; the name keeps its
    // capitals.
    for (const SiteParticipant &person : people)
        lines.append(person.username + u" · "_s + activityDescription(person).toLower());
    return lines.join(u'\n');
}

QString plainToolTip(const QString &text)
{
    // Escaping comes first, otherwise the br tags put in for the line breaks would be escaped too
    // and shown as text.
    return u"<p style='white-space:pre'>"_s + text.toHtmlEscaped().replace(u'\n', u"<br>"_s) +
           u"</p>"_s;
}

QString initial(const QString &username)
{
    if (username.isEmpty())
        return u"?"_s;
    // A grapheme can span several code units: an e followed by a combining accent takes two, and
    // cutting after the first would lose the accent.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, username);
    const qsizetype end = finder.toNextBoundary();
    return username.left(end > 0 ? end : 1).toUpper();
}

} // namespace lumetra::CollaborationStyle
