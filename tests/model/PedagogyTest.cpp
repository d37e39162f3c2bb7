/*
 * Checks the French and English choice lists: their codes, the label lookup and the way the
 * interface language picks the current set. A label is found by passing a code together with one
 * of the lists, so the tests pair codes with right and wrong lists. Some tests compare addresses
 * rather than values, because french(), english() and current() hand out references to shared
 * sets. L10n::Scope sets the interface language until its block ends.
 */
#include "model/Pedagogy.h"

#include "model/L10n.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QStringList codes(const QList<Choice> &list)
{
    QStringList result;
    for (const Choice &choice : list)
        result.append(choice.id);
    return result;
}

} // namespace

TEST(Pedagogy, ListsHoldTheCodesInOrder)
{
    const Pedagogy::Lists &fr = Pedagogy::french();
    EXPECT_EQ(codes(fr.type),
              (QStringList{u"undefined"_s, u"read"_s, u"investigate"_s, u"practice"_s, u"produce"_s,
                           u"discuss"_s, u"collaborate"_s}));
    EXPECT_EQ(codes(fr.groupMode), (QStringList{u"whole"_s, u"subgroups"_s, u"individual"_s}));
    EXPECT_EQ(codes(fr.teachingMode), (QStringList{u"undefined"_s, u"directed"_s, u"guided"_s,
                                                   u"supported"_s, u"independent"_s}));
    EXPECT_EQ(codes(fr.syncMode), (QStringList{u"sync"_s, u"async"_s}));
    EXPECT_EQ(codes(fr.locationMode), (QStringList{u"onsite"_s, u"location_based"_s, u"online"_s,
                                                   u"hybrid"_s, u"other"_s}));
    EXPECT_EQ(codes(fr.evaluationMode), (QStringList{u"none"_s, u"diagnostic"_s, u"formative"_s,
                                                     u"summative"_s, u"certificative"_s}));
    // The codes are spelled out for French alone; the loop then holds English to the same codes in
    // the same order, so a code added to one language only fails here.
    const Pedagogy::Lists &en = Pedagogy::english();
    for (const auto &[f, e] :
         {std::pair(&fr.type, &en.type), std::pair(&fr.groupMode, &en.groupMode),
          std::pair(&fr.teachingMode, &en.teachingMode), std::pair(&fr.syncMode, &en.syncMode),
          std::pair(&fr.locationMode, &en.locationMode),
          std::pair(&fr.evaluationMode, &en.evaluationMode)})
        EXPECT_EQ(codes(*f), codes(*e));
}

TEST(Pedagogy, LabelShowsAnUnknownCodeAsItself)
{
    const Pedagogy::Lists &fr = Pedagogy::french();
    EXPECT_EQ(Pedagogy::label(u"produce"_s, fr.type), u"Produire"_s);
    // This code belongs to locationMode, so looking it up in type finds nothing and gives the code
    // back: a lookup stays within the list it is given.
    EXPECT_EQ(Pedagogy::label(u"onsite"_s, fr.type), u"onsite"_s);
    EXPECT_EQ(Pedagogy::label(u""_s, fr.type), QString());
    EXPECT_EQ(Pedagogy::label(u"later_code"_s, fr.evaluationMode), u"later_code"_s);
    EXPECT_EQ(Pedagogy::label(u"undefined"_s, fr.type), u"À définir"_s);
    EXPECT_EQ(Pedagogy::label(u"undefined"_s, fr.teachingMode), u"À définir"_s);
    EXPECT_EQ(Pedagogy::label(u"location_based"_s, fr.locationMode), u"Sur site"_s);
}

TEST(Pedagogy, EachSetIsInItsOwnLanguageWhateverTheInterface)
{
    {
        // The interface is French while the English set is read, so a label that followed the
        // interface would show up here.
        L10n::Scope fr(u"fr"_s);
        EXPECT_EQ(Pedagogy::label(u"read"_s, Pedagogy::english().type), u"Read / Watch / Listen"_s);
        EXPECT_EQ(Pedagogy::label(u"whole"_s, Pedagogy::english().groupMode), u"Whole group"_s);
        EXPECT_EQ(&Pedagogy::current(), &Pedagogy::french());
    }
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(Pedagogy::label(u"read"_s, Pedagogy::french().type), u"Lire / Regarder / Écouter"_s);
    EXPECT_EQ(&Pedagogy::current(), &Pedagogy::english());
    EXPECT_EQ(Pedagogy::label(u"summative"_s, Pedagogy::current().evaluationMode), u"Summative"_s);
    EXPECT_EQ(L10n::language(), u"en"_s) << "building the lists leaves the caller's language";
}

TEST(Pedagogy, ListsBuiltInTheirLanguageMatchTheShared)
{
    EXPECT_EQ(Pedagogy::Lists(u"en"_s), Pedagogy::english());
    EXPECT_EQ(Pedagogy::Lists(u"fr"_s), Pedagogy::french());
    // Both sets hold the same codes, so this inequality depends on the comparison taking the
    // labels into account.
    EXPECT_NE(Pedagogy::english(), Pedagogy::french());
}

TEST(Pedagogy, SharedSetsAreTheSameFromEveryThread)
{
    // Sized before the threads start: each one writes only its own slot, so no lock is needed, and
    // joining them all comes before the first read.
    std::vector<const Pedagogy::Lists *> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &Pedagogy::english(); });
    for (std::thread &t : threads)
        t.join();
    for (const Pedagogy::Lists *lists : seen)
        EXPECT_EQ(lists, &Pedagogy::english());
}
