/*
 * Checks that an OrganizationArchive survives being written to JSON and read back, and that input
 * of the wrong shape is refused. The first test builds archives from seeded random numbers, with
 * texts chosen to strain escaping, and compares both the objects and the bytes. The second feeds
 * fromJson() small broken inputs.
 */
#include "library/OrganizationArchive.h"

#include "model/UserError.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Texts that stress the JSON writer and the key handling: quotes, escapes, control characters,
// decomposed accents, astral characters.
QString randomText(QRandomGenerator &random)
{
    static const QStringList pieces{u"a"_s,      u"Été"_s,    u"e\u0301"_s, u"\""_s,
                                    u"\\"_s,     u"/"_s,      u"\n"_s,      u"\t"_s,
                                    u"\u0001"_s, u"😀"_s,      u" "_s,       u"file:rel:"_s,
                                    u"\u00a0"_s, u"\u2028"_s, u"}"_s,       u"ß"_s};
    QString text;
    // The upper bound is excluded, so a text has 0 to 7 pieces and may be empty.
    const int length = int(random.bounded(0, 8));
    for (int i = 0; i < length; ++i)
        text += pieces.at(int(random.bounded(pieces.size())));
    return text;
}

OrganizationArchive randomArchive(QRandomGenerator &random)
{
    OrganizationArchive archive;
    const int folders = int(random.bounded(0, 6));
    for (int i = 0; i < folders; ++i) {
        ScenarioOrgFolder folder;
        // The index keeps ids distinct even when the random texts are equal.
        folder.id = u"f%1-"_s.arg(i) + randomText(random);
        folder.name = randomText(random);
        folder.color = allFolderColors().at(int(random.bounded(allFolderColors().size())));
        if (random.bounded(2))
            folder.accountKey = randomText(random);
        if (random.bounded(2))
            folder.remoteID = qint64(random.bounded(1, 1'000'000'000));
        // Only a folder with a remote id can be waiting for deletion.
        folder.pendingDeletion = folder.remoteID && random.bounded(2);
        archive.folders.append(folder);
    }
    const int items = int(random.bounded(0, 12));
    for (int i = 0; i < items; ++i) {
        ItemOrganization item;
        if (random.bounded(2) && !archive.folders.isEmpty())
            item.folderID = archive.folders.at(int(random.bounded(archive.folders.size()))).id;
        item.isFavorite = random.bounded(2);
        const int tags = int(random.bounded(0, 4));
        for (int t = 0; t < tags; ++t)
            item.tags.append(randomText(random));
        // An entry with no folder, favourite or tag would not come back from reading, so it is
        // made a favourite to keep the comparison fair.
        if (item.isEmpty())
            item.isFavorite = true;
        // No piece contains a digit, so the trailing index makes each key unique and no insert
        // replaces an earlier item.
        archive.items.insert(u"file:rel:"_s + randomText(random) + QString::number(i), item);
    }
    return archive;
}

} // namespace

TEST(OrganizationArchive, WhatIsWrittenReadsBackTheSame)
{
    for (quint32 seed = 1; seed <= 300; ++seed) {
        // The seed fully determines the archive, so the one printed on failure is enough to
        // rebuild it.
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        const OrganizationArchive archive = randomArchive(random);
        const QByteArray bytes = archive.toJson();
        ASSERT_EQ(OrganizationArchive::fromJson(bytes), archive);
        // Writing again must give the same bytes, which also pins the order of the output.
        EXPECT_EQ(OrganizationArchive::fromJson(bytes).toJson(), bytes);
    }
}

TEST(OrganizationArchive, RefusesWhatIsNotAnObject)
{
    // Nothing at all, an array, a string, a truncated object and null. An empty object is accepted
    // below and gives an empty archive.
    for (const char *bytes : {"", "[]", "\"organization\"", "{\"folders\": [", "null"}) {
        SCOPED_TRACE(bytes);
        EXPECT_THROW(OrganizationArchive::fromJson(QByteArray(bytes)), UserError);
    }
    EXPECT_EQ(OrganizationArchive::fromJson("{}"), OrganizationArchive());
}
