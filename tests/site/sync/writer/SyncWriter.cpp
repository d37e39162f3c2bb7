// site_sync_writer ROOT: writes generation after generation of one account's state (round n
// holds n records, all titled n, and a checkpoint of its first record titled n + 1), printing
// each round once it is on disk, until it is killed.
#include "site/sync/SiteSyncDisk.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace lumetra;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const std::shared_ptr<SiteSyncDisk> disk = SiteSyncDisk::open(QString::fromLocal8Bit(argv[1]));
    const SiteSyncAccount account{u"writer-account"_s, u"writer"_s};
    auto titled = [](int n) {
        return Scenario(JSONObject{{u"meta"_s, JSONObject{{u"title"_s, QString::number(n)}}},
                                   {u"sessions"_s, JSONArray()}});
    };
    QList<SiteSyncRecord> records = disk->read(account);
    for (int round = int(records.size()) + 1;; ++round) {
        SiteSyncRecord record;
        record.id = QUuid::createUuid();
        records.append(record);
        for (SiteSyncRecord &each : records)
            each.local = titled(round);
        disk->write(records, account);
        SiteSyncRecord staged = records.first();
        staged.local = titled(round + 1);
        disk->checkpoint(staged, account);
        std::printf("%d\n", round);
        std::fflush(stdout);
    }
}
