// The web service's reply records and the site search's replies, read from whatever bytes: every
// record that reads (the organization's answer is only read) is written back to the same record,
// and what the search keeps stays within its bounds.
#include "fuzz/FuzzInput.h"
#include "model/UserError.h"
#include "site/account/SiteJSON.h"
#include "site/account/SiteRecords.h"
#include "site/search/SiteSearching.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace lumetra;

// Reads the value as one record type, writes the record out and requires that reading it again
// gives an equal record. The try sits inside the template so that a UserError from one type does
// not keep the next types from being tried on the same value.
template <typename Record> void readAndWriteBack(const JSONValue &value)
{
    try {
        const Record record = Record::fromJSON(value);
        fuzz::require(Record::fromJSON(record.toJSON()) == record);
    } catch (const UserError &) {
    }
}

// A fuzzed value does not say which record it holds, so it is offered to each type in turn. Values
// of the wrong shape are expected here and end as a UserError inside each attempt.
void readRecords(const JSONValue &value)
{
    try {
        SiteOrganizationResponse::fromJSON(value);
    } catch (const UserError &) {
    }
    readAndWriteBack<SiteUser>(value);
    readAndWriteBack<SiteDesignSummary>(value);
    readAndWriteBack<SiteDesign>(value);
    readAndWriteBack<SiteRemoteFolder>(value);
    readAndWriteBack<SiteRemoteOrganization>(value);
    readAndWriteBack<SiteMember>(value);
    readAndWriteBack<SiteSharing>(value);
    readAndWriteBack<SiteParticipant>(value);
    readAndWriteBack<SitePresence>(value);
}

// QString::size counts UTF-16 code units, so a character outside the Basic Multilingual Plane
// counts as two against these bounds.
bool withinBounds(const QString &title, const QString &excerpt)
{
    return title.size() <= SiteSearchBounds::titleCharacters &&
           excerpt.size() <= SiteSearchBounds::excerptCharacters;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes = fuzz::bytes(data, size);
    try {
        // Bytes that are not a JSON object leave this block at once, but the two search parsers
        // below still get them, each in a try of its own.
        const JSONObject object = SiteJSON::parseObject(bytes);
        const JSONValue whole(object);
        readRecords(whole);
        // Replies carry their records in lists under their own keys.
        for (const JSONObject::Member &member : object) {
            // The search for records goes one level down: the elements of a list are tried one by
            // one, while a list nested inside an element is only seen as part of that element.
            if (member.second.isArray()) {
                for (const JSONValue &element : member.second.toArray())
                    readRecords(element);
            }
        }
    } catch (const UserError &) {
    }
    try {
        const SiteSearchPageBatch batch = SiteSearchPageBatch::fromJSON(bytes);
        for (const SiteSearchPage &page : batch.pages) {
            fuzz::require(withinBounds(page.title, page.excerpt));
            fuzz::require(page.url.size() <= SiteSearchBounds::urlCharacters);
            fuzz::require(page.sections.size() <= SiteSearchBounds::sections);
            for (const SiteSearchPage::Section &section : page.sections)
                fuzz::require(withinBounds(section.title, section.excerpt));
        }
    } catch (const UserError &) {
    }
    try {
        const PublicScenarioSearch search = PublicScenarioSearch::fromJSON(bytes);
        fuzz::require(search.results.size() <= SiteSearchBounds::scenarioItems);
        for (const PublicScenarioSearch::Item &item : search.results) {
            // The meta, its title and the excerpt are all optional; a missing one is measured as
            // an empty string and so passes the bound. The meta has to be tested before its title
            // is reached.
            fuzz::require(
                withinBounds(item.meta && item.meta->title ? *item.meta->title : QString(),
                             item.excerpt.value_or(QString())));
            fuzz::require(item.url.size() <= SiteSearchBounds::urlCharacters);
        }
    } catch (const UserError &) {
    }
    return 0;
}
