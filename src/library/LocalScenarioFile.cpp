/*
 * Builds a library entry from one file on disk. Path, size, date and a title taken from the file
 * name are set first, so each failure can return a usable entry with a problem text; decoding then
 * replaces the title and adds the identity.
 */
#include "library/LocalScenarioFile.h"

#include "model/L10n.h"
#include "model/Scenario.h"
#include "model/ScenarioDocument.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

LocalScenarioFile LocalScenarioFile::read(const QString &path, qint64 size,
                                          const QDateTime &modified)
{
    LocalScenarioFile file;
    file.url = path;
    file.size = size;
    file.modified = modified;
    file.title = QFileInfo(path).completeBaseName();
    // Tests the size the caller listed, so an oversized file is refused without being opened.
    if (size > Scenario::maxDocumentBytes) {
        file.problem = L10n::tr(u"Le document dépasse 20 Mo."_s);
        return file;
    }
    QFile device(path);
    if (!device.open(QIODevice::ReadOnly)) {
        file.problem = device.errorString();
        return file;
    }
    // Asking for the limit itself would allocate 20 MB per file: ask for what the file holds,
    // then for the rest should it have grown meanwhile.
    const qint64 expected = std::min<qint64>(device.size(), Scenario::maxDocumentBytes) + 1;
    // One byte more than the size reveals growth: for a 100-byte file 101 are asked for, and
    // getting 100 means nothing was added.
    QByteArray bytes = device.read(expected);
    if (bytes.size() == expected && !device.atEnd())
        bytes += device.read(Scenario::maxDocumentBytes + 1 - bytes.size());
    // The second read may go one byte past the limit, which is enough to tell too large from
    // exactly full.
    if (bytes.size() > Scenario::maxDocumentBytes) {
        file.problem = L10n::tr(u"Le document dépasse 20 Mo."_s);
        return file;
    }
    try {
        Scenario scenario = Scenario::decode(bytes);
        file.identity = ScenarioDocument::extractIdentity(scenario);
        const QString name = scenario.name();
        file.title = name.isEmpty() ? L10n::tr(u"Sans titre"_s) : name;
    } catch (const UserError &error) {
        file.problem = error.message();
    } catch (const std::exception &error) {
        file.problem = QString::fromUtf8(error.what());
    }
    return file;
}

} // namespace lumetra
