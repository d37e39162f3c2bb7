/*
 * Decides whether a record holds content the site lacks, and builds the separate record that keeps
 * it.
 */
#include "site/sync/SiteSyncLocalCopy.h"

#include "model/L10n.h"
#include "model/ScenarioMerge.h"

namespace lumetra {

using namespace Qt::StringLiterals;

namespace {

// Plain equality is tried first; the view state is stripped from both sides only when that fails.
bool sameContent(const Scenario &a, const Scenario &b)
{
    return a == b || ScenarioMerge::withoutViewState(a) == ScenarioMerge::withoutViewState(b);
}

} // namespace

bool SiteSyncLocalCopy::hasUnsentContent(const SiteSyncRecord &record,
                                         const std::optional<Scenario> &siteCopy)
{
    // With base A, local B and a site copy B, this test fails but the next one matches, so nothing
    // is unsent.
    if (record.base && sameContent(record.local, *record.base))
        return false;
    return !(siteCopy && sameContent(record.local, *siteCopy));
}

QString SiteSyncLocalCopy::copyName(const Scenario &scenario)
{
    // "Plan" gives "Plan — copie locale"; an empty name gives "Sans titre — copie locale", before
    // translation.
    const QString name = scenario.name();
    const QString shown = name.isEmpty() ? L10n::tr(u"Sans titre"_s) : name;
    return shown + L10n::tr(u" — copie locale"_s);
}

SiteSyncRecord SiteSyncLocalCopy::renamedCopy(const Scenario &scenario)
{
    SiteSyncRecord copy;
    copy.id = QUuid::createUuid();
    copy.local = scenario;
    // Only the name changes; the other meta entries are carried over.
    JSONObject meta = scenario.meta();
    meta.insert(u"name"_s, copyName(scenario));
    copy.local.fields.insert(u"meta"_s, std::move(meta));
    return copy;
}

std::optional<SiteSyncRecord> SiteSyncLocalCopy::keptBeforeViewer(const SiteSyncRecord &record,
                                                                  const SiteDesign &design)
{
    if (design.role != u"viewer"_s || !hasUnsentContent(record, design.document))
        return std::nullopt;
    return renamedCopy(record.local);
}

} // namespace lumetra
