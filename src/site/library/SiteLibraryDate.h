#pragma once

#include "site/account/SiteRecords.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumetra {

// The web service's date texts and the sharing caption of a listed design.
namespace SiteLibraryDate {

// ISO 8601 with a zone ("Z" or "+02:00"), with or without fractional seconds, or
// "yyyy-MM-dd HH:mm:ss" read in the local time zone; none otherwise.
std::optional<QDateTime> parse(const QString &text);
// "Partagé", "Partagé par <owner>" or "Partagé avec vous", " · consultation" for a viewer.
QString sharing(const SiteDesignSummary &summary);

} // namespace SiteLibraryDate

} // namespace lumetra
