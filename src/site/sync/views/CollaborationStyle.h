#pragma once

#include "site/account/SiteRecords.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

namespace lumetra {

class CollaborationSession;

// Colours, names and sentences of co-editors, the same in every presence view and in the share
// sheet, so that one teacher keeps one colour everywhere.
namespace CollaborationStyle {

const QList<QColor> &palette();
// The palette entry of a user id (negative ids included).
QColor color(qint64 userID);
// The colour of a list: its first participant's; none for an empty list.
QColor color(const QList<SiteParticipant> &participants);
// A field key to its noun phrase in the interface language ("les consignes").
QHash<QString, QString> fieldNames();
// The distinct teachers' names: "A", "A et B", "A, B et C"; empty for none.
QString names(const QList<SiteParticipant> &participants);
// What the participant does, from its focus: "Modifie les consignes d’une activité".
QString activityDescription(const SiteParticipant &participant);
// The tooltip of the co-editors button.
QString toolbarHelp(const CollaborationSession &session);
// A tooltip that shows `text` as it is: Qt reads a tooltip that looks like markup as markup.
QString plainToolTip(const QString &text);
// The first character of the name, upper-cased, or "?".
QString initial(const QString &username);

} // namespace CollaborationStyle

} // namespace lumetra
