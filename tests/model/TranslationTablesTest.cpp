// The English tables as the application loads them all at once: a French text has one English
// text in the shared context, and an area's own context sits only in that area's tables.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One message of a table. The file name travels with it because entries of all tables are later
// mixed, and a failure must still tell where a text came from.
struct Entry
{
    QString table;
    QString context;
    QString source;
    QString translation;
};

QString tablesFolder() { return QStringLiteral(LUMETRA_SOURCE_DIR) + u"/resources/translations"_s; }

// The folder under src/ that a table belongs to: "richtext" for richtext-editor.en.ts.
QString areaOfTable(const QString &name)
{
    // The cut is at the first hyphen or dot, whichever comes earlier. With neither mark indexOf()
    // gives -1, and left(-1) returns the whole name.
    return name.left(name.indexOf(QRegularExpression(u"[-.]"_s)));
}

// The error text is written only on failure, so the caller must pass in an empty string. Entries
// read before an XML error are still returned.
std::vector<Entry> readTable(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return {};
    }
    std::vector<Entry> entries;
    const QString table = QFileInfo(path).fileName();
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"context") {
            // Without this reset, a context that lacks a name would pass its messages off as
            // belonging to the previous context.
            context.clear();
        } else if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            // The entry waits here until its translation arrives, so the source has to come first
            // within a message.
            entry = {table, context, xml.readElementText(), QString()};
        } else if (xml.name() == u"translation") {
            // readElementText() raises an error on a child element, so a translation holding
            // nested tags ends up in the error text.
            entry.translation = xml.readElementText();
            entries.push_back(entry);
        }
    }
    // An error also makes atEnd() true, so the loop alone can't tell a broken file from a finished
    // one.
    if (xml.hasError())
        error = xml.errorString();
    return entries;
}

std::vector<Entry> allEntries()
{
    std::vector<Entry> all;
    const QDir dir(tablesFolder());
    for (const QString &name : dir.entryList({u"*.ts"_s}, QDir::Files, QDir::Name)) {
        QString error;
        std::vector<Entry> entries = readTable(dir.filePath(name), error);
        // A failed expectation does not stop the loop: the remaining tables are still read and
        // compared.
        EXPECT_TRUE(error.isEmpty()) << name.toStdString() << ": " << error.toStdString();
        all.insert(all.end(), entries.begin(), entries.end());
    }
    return all;
}

} // namespace

TEST(TranslationTables, OneFrenchTextHasOneEnglishTextPerContext)
{
    const std::vector<Entry> entries = allEntries();
    // With no tables found, the loops below would pass without checking anything.
    ASSERT_GT(entries.size(), 500u);
    // context -> source -> translation -> tables
    QMap<QString, QMap<QString, QMap<QString, QStringList>>> seen;
    for (const Entry &entry : entries)
        seen[entry.context][entry.source][entry.translation].append(entry.table);
    for (auto context = seen.cbegin(); context != seen.cend(); ++context) {
        for (auto source = context->cbegin(); source != context->cend(); ++source) {
            // Tables that repeat a text with the same translation share one key here, so only a
            // real disagreement gives two or more.
            if (source->size() < 2)
                continue;
            QStringList ways;
            for (auto english = source->cbegin(); english != source->cend(); ++english)
                ways << u"\""_s + english.key() + u"\" in "_s + english->join(u", "_s);
            ADD_FAILURE() << "\"" << source.key().toStdString() << "\" (context "
                          << context.key().toStdString()
                          << ") has two translations: " << ways.join(u"; "_s).toStdString();
        }
    }
}

TEST(TranslationTables, AnAreaContextSitsOnlyInTheTablesOfItsArea)
{
    for (const Entry &entry : allEntries()) {
        const QString area = areaOfTable(entry.table);
        SCOPED_TRACE(entry.table.toStdString() + ": " + entry.source.toStdString());
        // A table whose name starts with something other than a folder under src/ fails here,
        // before its contexts can be judged against that area.
        EXPECT_TRUE(QFileInfo(QStringLiteral(LUMETRA_SOURCE_DIR) + u"/src/"_s + area).isDir())
            << "no folder src/" << area.toStdString();
        EXPECT_TRUE(entry.context == u"L10n" || entry.context == area)
            << "context " << entry.context.toStdString();
        EXPECT_FALSE(entry.translation.isEmpty());
    }
}
