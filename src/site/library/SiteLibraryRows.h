#pragma once

#include "library/ItemOrganization.h"
#include "library/ScenarioOrgFolder.h"
#include "site/library/LibraryUnifiedEntry.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumetra {

class SiteLibraryModel;

// What one library row shows and offers, worked out from the entry and the library's state;
// the list only draws it.
struct SiteLibraryRow
{
    enum class Tint { none, secondary, green, orange, red };
    // The first trailing control: state or the sync action of a record.
    enum class State { none, progress, examine, synchronize, keepCopy };

    QString id;
    QString title;
    ItemOrganization organization;
    std::optional<ScenarioOrgFolder> badgeFolder;
    std::optional<QString> activeTag;
    // Where and how: icon, its tint and the text; empty icon when nothing is known.
    QString sourceIcon;
    Tint sourceTint = Tint::none;
    QString sourceText;
    // "il y a 3 jours"; empty for an unknown date.
    QString age;
    // The sharing caption of a synced record whose design is shared.
    std::optional<QString> sharing;
    State state = State::none;
    bool stateEnabled = true;
    bool onDevice = false;
    QString openIcon;
    QString openToolTip;
    bool openEnabled = true;
    bool sharedWithMe = false;
    bool deleteEnabled = true;

    static SiteLibraryRow make(const LibraryUnifiedEntry &entry, SiteLibraryModel &library,
                               const QDateTime &now = QDateTime::currentDateTime());
    bool operator==(const SiteLibraryRow &) const = default;
};

// "à l’instant", "il y a 5 minutes", "hier", "il y a 3 mois"… in the interface language.
QString relativeAge(const QDateTime &date, const QDateTime &now);

} // namespace lumetra
