// The rich exports read back from what they show, as after an office program drops the embedded
// copy of the scenario.
#include "export/ScenarioExporter.h"
#include "formats/ExportPayload.h"
#include "formats/ImportZip.h"
#include "formats/StoredZip.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "support/RoundTrip.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Returns the export without its embedded scenario, so that an import has to work from the visible
// text.
QByteArray withoutPayload(const QByteArray &exported, ScenarioFormat format)
{
    if (format == ScenarioFormat::html) {
        QByteArray page = exported;
        const qsizetype start = page.indexOf(ExportPayload::htmlMarker.toUtf8());
        // A fatal assertion cannot be used in a function that returns a value, so this one records
        // the failure and goes on.
        EXPECT_GE(start, 0);
        // The cut runs from the marker through the closing tag, whose nine characters are the 9
        // added to its position.
        page.remove(start, page.indexOf("</script>", start) + 9 - start);
        return page;
    }
    const ImportZip::Archive archive(exported);
    QList<StoredZip::Entry> entries;
    // The archive is rebuilt from the entries outside lumetra/. Their content passes through
    // QString, so this suits text entries.
    for (const QString &name : archive.names()) {
        if (!name.startsWith(u"lumetra/"_s))
            entries.append({name, QString::fromUtf8(archive.read(name))});
    }
    return StoredZip::archive(entries);
}

Scenario visibleRoundTrip(const Scenario &scenario, ScenarioFormat format)
{
    const QByteArray file = withoutPayload(test::exported(scenario, format), format);
    // Any format other than html is decoded under a docx name, so callers pass html or word.
    return ScenarioImporter::decode(file,
                                    format == ScenarioFormat::html ? u"s.html"_s : u"s.docx"_s);
}

// Makes one activity for each list, in the same order and within a single moment, which lets
// toolsOf return a directly comparable value.
Scenario withTools(const QList<JSONArray> &tools)
{
    Scenario s = Scenario::blank();
    JSONObject meta = s.meta();
    meta.insert(u"name"_s, u"Compétences"_s);
    s.fields.insert(u"meta"_s, meta);
    Moment moment = Moment::blank(u"Programmer"_s);
    QList<Activity> activities;
    for (const JSONArray &list : tools) {
        Activity activity = Activity::blank();
        activity.fields.insert(u"title"_s, u"Étape"_s);
        activity.fields.insert(u"duration"_s, 20);
        activity.fields.insert(u"tools"_s, list);
        activities.append(activity);
    }
    moment.setActivities(activities);
    s.setMoments({moment});
    return s;
}

// An activity without competencies adds an empty array, so positions still match the lists given
// to withTools.
QList<JSONArray> toolsOf(const Scenario &scenario)
{
    QList<JSONArray> out;
    for (const Moment &moment : scenario.moments()) {
        for (const Activity &activity : moment.activities())
            out.append(activity.fields.value(u"tools"_s).toArray());
    }
    return out;
}

} // namespace

// Every ticked competency comes back as its id, one framework told from the other where both
// give the same code and label.
TEST(VisibleTextRoundTrip, EveryCompetencyComesBackAsItsId)
{
    // The third list holds digcomp-4.2 and crcn-4.2 side by side, so the code alone cannot tell
    // them apart. The empty list checks that nothing is invented.
    const QList<JSONArray> tools = {
        {u"digcomp-3.4"_s, u"crcn-5.1"_s, u"digcomp-1.1"_s},
        {u"crcn-3.4"_s},
        {u"digcomp-4.2"_s, u"crcn-4.2"_s, u"digcomp-5.1"_s, u"crcn-3.4"_s},
        {},
    };
    const Scenario original = withTools(tools);
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        // Export and import both run inside this scope, so the visible labels are read in the
        // language they were written in.
        L10n::Scope scope(language);
        for (const ScenarioFormat format : {ScenarioFormat::word, ScenarioFormat::html}) {
            SCOPED_TRACE(
                QString(language + u' ' + ScenarioFormats::rawValue(format)).toStdString());
            EXPECT_EQ(toolsOf(visibleRoundTrip(original, format)), tools);
        }
    }
}
