/*
 * Checks the comparison of a current scenario with a proposed one, both the lines of text it
 * produces and the marks it keeps for each side. Scenarios are written as JSON text, parsed by
 * scenario() and given to ProposalDiff with the current one first; texts() then flattens the lines
 * for comparison. The wording follows the interface language, so an L10n::Scope has to be in force
 * before a diff is built. The cases also pin down the pairing: records match by id, and by
 * position only when neither id occurs on the other side.
 */
#include "model/ProposalDiff.h"

#include "model/L10n.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

Scenario scenario(const char *text)
{
    // Single quotes stand in for JSON's double quotes to spare the literals their escapes. Every
    // one is replaced, so a title or note in these texts cannot contain a straight apostrophe.
    QByteArray bytes(text);
    bytes.replace('\'', '"');
    return Scenario(JSONValue::parse(bytes).toObject());
}

// One line per change, so that a failure prints readably.
std::string texts(const ProposalDiff &diff)
{
    QStringList out;
    for (const ProposalDiff::Line &line : diff.lines)
        out.append(line.text);
    return out.join(u'\n').toStdString();
}

// Gives expected lines the same joined form as a diff, so a mismatch is printed as readable text.
// An empty list becomes an empty string, which is what a diff without lines gives.
std::string texts(const QStringList &lines) { return lines.join(u'\n').toStdString(); }

// The current side for most tests here. The empty notes of a1 and the empty tools of a2 are there
// so that a proposal can drop them, and boardLayout, topPanelCollapsed and notesExpanded so that
// view state can change or vanish without producing a line.
const char *const lesson =
    "{'meta':{'name':'Physique','level':'5e','boardLayout':'list'},'topPanelCollapsed':true,'"
    "sessions':["
    "{'id':'M1','title':'Introduction','notesExpanded':false,'activities':["
    "{'id':'a1','title':'Débat','duration':10,'notes':''},{'id':'a2','title':'Lecture','tools':[]}]"
    "},"
    "{'id':'M2','title':'Suite','activities':[{'id':'b1','title':'Quiz'}]}]}";

using Kind = ProposalDiff::Kind;

} // namespace

TEST(ProposalDiff, LinesForEachKindOfChange)
{
    L10n::Scope fr(u"fr"_s);
    // A proposal is a whole scenario, not an edit: whatever it leaves out counts as gone, unless
    // it is view state, an empty text or an empty list. A new case therefore has to repeat the
    // parts of the lesson it means to keep.
    struct Case
    {
        const char *name;
        const char *proposed;
        // Expected lines in the order they are shown; an empty list means that nothing is
        // reported.
        QStringList lines;
    };
    // In "added and removed records", M3 has a blank title and stands first, so it is named Moment
    // 1, and a3 is likewise Activité 3. Moving from a1, a2 to a2, a1, a3 gives an order line
    // besides the added one, while the moments get none, since M1 alone is on both sides. In the
    // two cases after it, the new id takes the index M2 had and neither id is on the other side,
    // so the two pair up and the changed title is reported, not the id. A null differs from an
    // absent key, unlike an empty text.
    const Case cases[] = {
        {"view state only",
         "{'meta':{'name':'Physique','level':'5e','boardLayout':'grid'},'allNotesExpanded':true,'"
         "sessions':["
         "{'id':'M1','title':'Introduction','notesExpanded':true,'activities':["
         "{'id':'a1','title':'Débat','duration':10,'notes':''},{'id':'a2','title':'Lecture','tools'"
         ":[]}]},"
         "{'id':'M2','title':'Suite','activities':[{'id':'b1','title':'Quiz'}]}]}",
         {}},
        {"renamed scenario",
         "{'meta':{'name':'Chimie','level':'5e'},'sessions':["
         "{'id':'M1','title':'Introduction','activities':["
         "{'id':'a1','title':'Débat','duration':10,'notes':''},{'id':'a2','title':'Lecture','tools'"
         ":[]}]},"
         "{'id':'M2','title':'Suite','activities':[{'id':'b1','title':'Quiz'}]}]}",
         {u"Scénario · titre"_s}},
        {"meta key outside the table and a root key: one catch-all",
         "{'meta':{'name':'Physique','level':'4e'},'extra':1,'sessions':["
         "{'id':'M1','title':'Introduction','activities':["
         "{'id':'a1','title':'Débat','duration':10,'notes':''},{'id':'a2','title':'Lecture','tools'"
         ":[]}]},"
         "{'id':'M2','title':'Suite','activities':[{'id':'b1','title':'Quiz'}]}]}",
         {u"Scénario · autres réglages"_s}},
        {"moments swapped",
         "{'meta':{'name':'Physique','level':'5e'},'sessions':["
         "{'id':'M2','title':'Suite','activities':[{'id':'b1','title':'Quiz'}]},"
         "{'id':'M1','title':'Introduction','activities':["
         "{'id':'a1','title':'Débat','duration':10,'notes':''},{'id':'a2','title':'Lecture','tools'"
         ":[]}]}]}",
         {u"Ordre des moments modifié"_s}},
        {"duration changed; empty text and list gone count as no change",
         "{'meta':{'name':'Physique','level':'5e'},'sessions':["
         "{'id':'M1','title':'Introduction','activities':["
         "{'id':'a1','title':'Débat','duration':15},{'id':'a2','title':'Lecture'}]},"
         "{'id':'M2','title':'Suite','activities':[{'id':'b1','title':'Quiz'}]}]}",
         {u"Activité modifiée · « Débat » (« Introduction ») — durée"_s}},
        {"null to absent is a change",
         "{'meta':{'name':'Physique','level':'5e'},'sessions':["
         "{'id':'M1','title':'Introduction','activities':["
         "{'id':'a1','title':'Débat','duration':10,'notes':'','x':null},{'id':'a2','title':'"
         "Lecture','tools':[]}]},"
         "{'id':'M2','title':'Suite','activities':[{'id':'b1','title':'Quiz','notes':null}]}]}",
         {u"Activité modifiée · « Débat » (« Introduction ») — autres réglages"_s,
          u"Activité modifiée · « Quiz » (« Suite ») — notes"_s}},
        {"labels in table order, then the catch-all",
         "{'meta':{'name':'Physique','level':'5e'},'sessions':["
         "{'id':'M1','title':'Introduction','objectives':'o','activities':["
         "{'id':'a1','title':'Débat','duration':10,'notes':'n','type':'produce','aias':{'level':2},"
         "'zz':1},{'id':'a2','title':'Lecture','tools':[]}]},"
         "{'id':'M2','title':'Suite','activities':[{'id':'b1','title':'Quiz'}]}]}",
         {u"Moment modifié · « Introduction » — objectifs"_s,
          u"Activité modifiée · « Débat » (« Introduction ») — type d’apprentissage, AIAS, notes, autres réglages"_s}},
        {"added and removed records, in their order",
         "{'meta':{'name':'Physique','level':'5e'},'sessions':[{'id':'M3','title':'  '},"
         "{'id':'M1','title':'Introduction','activities':[{'id':'a2','title':'Lecture','tools':[]},"
         "{'id':'a1','title':'Débat','duration':10,'notes':''},{'id':'a3','title':''}]}]}",
         {u"Moment ajouté · Moment 1"_s, u"Ordre des activités modifié · « Introduction »"_s,
          u"Activité ajoutée · Activité 3 (« Introduction »)"_s, u"Moment supprimé · « Suite »"_s}},
        {"a new id in the place of a removed one is a modification",
         "{'meta':{'name':'Physique','level':'5e'},'sessions':["
         "{'id':'M1','title':'Introduction','activities':["
         "{'id':'a1','title':'Débat','duration':10,'notes':''},{'id':'a2','title':'Lecture','tools'"
         ":[]}]},"
         "{'id':'M3','title':'  ','activities':[{'id':'b1','title':'Quiz'}]}]}",
         {u"Moment modifié · Moment 2 — titre"_s}},
        {"a moment whose id changed in place is modified",
         "{'meta':{'name':'Physique','level':'5e'},'sessions':["
         "{'id':'M1','title':'Introduction','activities':["
         "{'id':'a1','title':'Débat','duration':10,'notes':''},{'id':'a2','title':'Lecture','tools'"
         ":[]}]},"
         "{'id':'N2','title':'Suite et fin','activities':[{'id':'b1','title':'Quiz'}]}]}",
         {u"Moment modifié · « Suite et fin » — titre"_s}},
    };
    const Scenario current = scenario(lesson);
    for (const Case &c : cases) {
        // All the cases share the assertions below, so the name is what tells which one failed.
        SCOPED_TRACE(c.name);
        const ProposalDiff diff(current, scenario(c.proposed));
        EXPECT_EQ(texts(diff), texts(c.lines));
        // Ids count up from 0 over the whole list, whatever the kind of line, so an id is also the
        // line's index.
        for (qsizetype i = 0; i < diff.lines.size(); ++i)
            EXPECT_EQ(diff.lines[i].id, i);
    }
}

TEST(ProposalDiff, SidesMarkTheChangedRecords)
{
    L10n::Scope fr(u"fr"_s);
    // The two scenarios are parsed separately, so finding no change rests on their content. Both
    // sides must then equal a default Side, with no kinds and no touched moments.
    const ProposalDiff same(scenario(lesson), scenario(lesson));
    EXPECT_TRUE(same.lines.isEmpty());
    EXPECT_EQ(same.current, ProposalDiff::Side{});
    EXPECT_EQ(same.proposed, ProposalDiff::Side{});

    // The moments are swapped, a1 goes from 10 to 15 minutes, a2 is gone, and n and M9 are new. At
    // index 0, n faces a1, but a1 is on both sides and pairs by id, so n counts as added; for the
    // same reason a2, facing a1 at index 1, counts as removed.
    const ProposalDiff diff(
        scenario(lesson),
        scenario("{'meta':{'name':'Physique','level':'5e'},'sessions':["
                 "{'id':'M2','title':'Suite','activities':[{'id':'b1','title':'Quiz'}]},"
                 "{'id':'M1','title':'Introduction','activities':["
                 "{'id':'n','title':'Neuf'},{'id':'a1','title':'Débat','duration':15}]},"
                 "{'id':'M9','title':'Fin'}]}"));
    // Each side lists only ids it contains: a2 appears here alone, n and M9 on the proposed side
    // alone, and the modified a1 on both. M1 is absent because only its activities changed, which
    // touchedMoments records instead.
    EXPECT_EQ(diff.current.kinds,
              (QHash<QString, Kind>{{u"a1"_s, Kind::modified}, {u"a2"_s, Kind::removed}}));
    EXPECT_EQ(diff.proposed.kinds,
              (QHash<QString, Kind>{
                  {u"a1"_s, Kind::modified}, {u"n"_s, Kind::added}, {u"M9"_s, Kind::added}}));
    // The moments' swap alone touches no moment.
    EXPECT_EQ(diff.current.touchedMoments, (QSet<QString>{u"M1"_s}));
    // The added M9 has its entry in kinds and is not repeated here.
    EXPECT_EQ(diff.proposed.touchedMoments, (QSet<QString>{u"M1"_s}));
    EXPECT_EQ(diff.lines.front().kind, Kind::modified);
    EXPECT_EQ(diff.lines.back().kind, Kind::added);
}

TEST(ProposalDiff, RepeatedIdsPairOnlyTheFirst)
{
    L10n::Scope fr(u"fr"_s);
    // The first A pairs by id. The A and B left over both stand at index 1 and share a title, so
    // only the rule on ids keeps them from pairing.
    const ProposalDiff diff(
        scenario("{'sessions':[{'id':'A','title':'Un'},{'id':'A','title':'Deux'}]}"),
        scenario("{'sessions':[{'id':'A','title':'Un'},{'id':'B','title':'Deux'}]}"));
    // The second A cannot pair by position either: its id occurs in the proposal.
    EXPECT_EQ(texts(diff), texts({u"Moment ajouté · « Deux »"_s, u"Moment supprimé · « Deux »"_s}));
}

TEST(ProposalDiff, NamesAreShortenedAndQuoted)
{
    L10n::Scope fr(u"fr"_s);
    const QString line70 =
        QString(u"Un texte assez long pour dépasser la limite de soixante caractères, oui"_s)
            .left(70);
    // left() returns a shorter string when the text has fewer characters, and the cut expected
    // below would then be wrong, so the test stops here.
    ASSERT_EQ(line70.size(), 70);
    // The cut after 60 characters falls inside "caractères", so the name ends in "cara…". Spaces
    // left before the ellipsis would be trimmed.
    const QString expected = u"« "_s + line70.left(60).trimmed() + u"… »"_s;
    EXPECT_EQ(ProposalDiff::quoted(u"\n"_s + line70), expected);
    // The limit is inclusive: exactly 60 characters stay whole, with no ellipsis.
    EXPECT_EQ(ProposalDiff::shortened(QString(60, u'x'), 60), QString(60, u'x'));
    // Leading line breaks of several kinds, U+2028 among them, are skipped and the first line with
    // text is used. Dropping the lines after it adds no ellipsis.
    EXPECT_EQ(ProposalDiff::shortened(u"\r\n\u2028premier\nsecond"_s, 60), u"premier"_s);
    // Characters are counted as the user sees them: a decomposed é is one.
    EXPECT_EQ(ProposalDiff::shortened(u"e\u0301e\u0301e\u0301"_s, 2), u"e\u0301e\u0301…"_s);

    Scenario proposed = scenario("{'sessions':[{'id':'A','title':'a'},{'id':'B','title':'b','"
                                 "activities':[{'id':'x'}]},{'id':'C'}]}");
    // b and x are copies, so the change has to be written back from the inside out: x into b, then
    // b into the scenario. Without either step the proposal would keep its old activity.
    Moment b = proposed.moments().at(1);
    Activity x = b.activities().at(0);
    x.fields.insert(u"description"_s, QString(u"\n"_s + line70));
    b.setActivity(x, 0);
    proposed.setMoment(b, 1);
    const ProposalDiff untitled(
        scenario("{'sessions':[{'id':'A','title':'a'},{'id':'B','title':'b'}]}"), proposed);
    // Without a title, x is named by the first line of its description. C has only an id, so it
    // falls back on its place, the third.
    EXPECT_EQ(texts(untitled), texts({u"Activité ajoutée · "_s + expected + u" (« b »)"_s,
                                      u"Moment ajouté · Moment 3"_s}));

    // Opened while the French scope is still in force; the newer scope decides the wording from
    // here on.
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(ProposalDiff::quoted(u"Débat"_s), u"“Débat”"_s);
    // The English wording expected below depends on this table, so its absence stops the test here
    // with a clear cause.
    ASSERT_TRUE(L10n::hasEnglishTable());
    const ProposalDiff diff(scenario(lesson),
                            scenario("{'meta':{'name':'Chimie','level':'5e'},'sessions':[]}"));
    // Each removed moment gives a single line; the activities that go with it get none of their
    // own.
    EXPECT_EQ(texts(diff), texts({u"Scenario · title"_s, u"Moment removed · “Introduction”"_s,
                                  u"Moment removed · “Suite”"_s}));
}
