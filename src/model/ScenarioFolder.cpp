/*
 * Looks after scenario files on disk: the folder they go to, their names, and which of them belong
 * to a sync identity. current() and remember() share a stored setting and a one-entry cache of the
 * folder check. A title becomes a file name through fileName() and a free path through
 * availableURL(), and renamedURL() combines the two. files() walks a folder and leaves the
 * decision on each entry to isLinked().
 */
#include "model/ScenarioFolder.h"

#include "model/L10n.h"
#include "model/Scenario.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>
#include <QTextBoundaryFinder>

#include <ctime>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioFolder {

namespace {

// Remembers one folder check. A url of none is a result as well, so a missing folder is not looked
// up again until the entry expires.
struct FolderCache
{
    // The setting exactly as stored, used for comparison; url holds the cleaned form.
    QString path;
    std::optional<QString> url;
    qint64 checkedAt = 0;
};

QMutex g_cacheLock;
std::optional<FolderCache> g_cache;
std::function<qint64()> g_clock;

qint64 now()
{
    if (g_clock)
        return g_clock();
    timespec ts{};
    // This clock keeps running during suspend and ignores changes to the wall time, so the age of
    // a cache entry stays true.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // 12 s and 345,678,901 ns give 12,345 ms.
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

bool isSpaceSeparator(char32_t c) { return QChar::category(c) == QChar::Separator_Space; }

// Tabs and line breaks are not space separators and stay. In fileName() they have already become
// dashes by this point.
QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceSeparator(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isSpaceSeparator(text.at(end - 1).unicode()))
        --end;
    return text.mid(begin, end - begin);
}

bool isForbiddenInName(char32_t c)
{
    if (c == U'/' || c == U':' || c == U'\\')
        return true;
    // U+2028 and U+2029 have separator categories of their own, which the category test below
    // would miss.
    if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
        return true;
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// The longest prefix of whole graphemes within both limits.
QString leadingGraphemes(const QString &text, int maxGraphemes, int maxBytes)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    int count = 0;
    qsizetype next = finder.toNextBoundary();
    while (next > 0 && count < maxGraphemes) {
        // The limit applies to the UTF-8 size of the whole prefix, not to its UTF-16 length: 100
        // letters "é" in composed form take 200 bytes.
        if (QStringView(text).left(next).toUtf8().size() > maxBytes)
            break;
        cut = next;
        ++count;
        next = finder.toNextBoundary();
    }
    return text.left(cut);
}

QSet<QString> defaultTitles()
{
    // The fixed titles stand beside the translated one so that a default name given under the
    // other language is still recognised.
    return {u"Sans titre"_s, u"Untitled"_s, L10n::tr(u"Sans titre"_s)};
}

bool pathExists(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, yet its name is taken all the same.
    return info.exists() || info.isSymLink();
}

} // namespace

void setClockForTesting(std::function<qint64()> clock)
{
    QMutexLocker locker(&g_cacheLock);
    g_clock = std::move(clock);
    // Times from the previous clock cannot be compared with the new one, so the entry has to go.
    g_cache.reset();
}

std::optional<QString> current()
{
    const QVariant stored = QSettings().value(QString::fromUtf16(kSettingKey));
    if (!stored.isValid())
        return std::nullopt;
    const QString path = stored.toString();
    const qint64 instant = now();
    // The entry is copied out under the lock, which is then released so that the disk check below
    // does not hold up other threads.
    std::optional<FolderCache> cache;
    {
        QMutexLocker locker(&g_cacheLock);
        cache = g_cache;
    }
    // Comparing the path makes a changed setting take effect at once, whatever the age of the
    // entry.
    if (cache && cache->path == path && instant - cache->checkedAt < kCacheMilliseconds)
        return cache->url;
    std::optional<QString> result;
    const QFileInfo info(path);
    if (!path.isEmpty() && info.exists() && info.isDir())
        result = QDir::cleanPath(path);
    QMutexLocker locker(&g_cacheLock);
    g_cache = FolderCache{path, result, instant};
    return result;
}

void remember(const QString &folder)
{
    QSettings().setValue(QString::fromUtf16(kSettingKey), folder);
    QMutexLocker locker(&g_cacheLock);
    // Stored as present without a disk check, so current() can answer with it until the entry
    // expires.
    g_cache = FolderCache{folder, QDir::cleanPath(folder), now()};
}

QString fileName(const QString &title)
{
    QString replaced;
    replaced.reserve(title.size());
    for (qsizetype i = 0; i < title.size(); ++i) {
        char32_t c = title.at(i).unicode();
        qsizetype units = 1;
        // A surrogate pair is joined first, because the category belongs to the full character and
        // not to its halves.
        if (QChar::isHighSurrogate(c) && i + 1 < title.size() && title.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(title.at(i), title.at(i + 1));
            units = 2;
        }
        if (isForbiddenInName(c))
            replaced.append(u'-');
        else if (QChar::isSurrogate(c))
            // The file system gets U+FFFD for a lone surrogate: the returned name must match.
            replaced.append(QChar(QChar::ReplacementCharacter));
        else
            replaced.append(QStringView(title).mid(i, units));
        i += units - 1;
    }
    QString stem = trimSpaces(replaced);
    stem = leadingGraphemes(stem, kMaxStemGraphemes, kMaxStemBytes);
    // The cut can fall right after a space, hence the second trim.
    stem = trimSpaces(stem);
    // A leading dot would hide the file, and files() skips such entries.
    while (stem.startsWith(u'.'))
        stem.remove(0, 1);
    if (stem.isEmpty())
        return L10n::tr(u"Sans titre"_s);
    return stem;
}

QString availableURL(const QString &stem, const QString &folder,
                     const std::optional<QString> &excluding)
{
    const QDir dir(folder);
    const QString excluded = excluding ? QDir::cleanPath(*excluding) : QString();
    QString candidate = QDir::cleanPath(dir.filePath(stem + u".json"_s));
    for (int n = 2;; ++n) {
        // Tested before existence, so a file being renamed may keep its own path instead of
        // counting as a conflict. Otherwise a taken "Plan" leads to "Plan 2", then "Plan 3".
        if (excluding && candidate == excluded)
            return candidate;
        if (!pathExists(candidate))
            return candidate;
        candidate = QDir::cleanPath(dir.filePath(stem + u' ' + QString::number(n) + u".json"_s));
    }
}

std::optional<QString> renamedURL(const QString &file, const QString &previousTitle,
                                  const QString &title)
{
    const QFileInfo info(file);
    if (info.suffix().toLower() != u"json"_s)
        return std::nullopt;
    const QString stem = info.completeBaseName();
    static const QRegularExpression trailingNumber(u" [0-9]+$"_s);
    QString baseStem = stem;
    baseStem.remove(trailingNumber);
    const QSet<QString> defaults = defaultTitles();
    const QString previousStem = fileName(previousTitle);
    // Only a name that still follows the title is replaced. "Plan 3" matches the title "Plan"
    // through its base, while the title "Week 2" needs the full stem, since its base is just
    // "Week".
    const bool automatic = defaults.contains(stem) || stem == previousStem ||
                           defaults.contains(baseStem) || baseStem == previousStem;
    if (!automatic)
        return std::nullopt;
    const QString newStem = fileName(title);
    // A new title equal to the base keeps the numbered file where it is.
    if (defaults.contains(newStem) || newStem == stem || newStem == baseStem)
        return std::nullopt;
    return availableURL(newStem, info.absolutePath(), file);
}

bool hasContent(const Scenario &scenario)
{
    const JSONValue *sessions = scenario.fields.find(u"sessions"_s);
    // One element is enough, whatever the name; without any, a name other than a default title
    // decides.
    if (sessions && sessions->isArray() && !sessions->array()->isEmpty())
        return true;
    const QString name = trimSpaces(scenario.name());
    return !name.isEmpty() && !defaultTitles().contains(name);
}

void hideExtension(const QString &) {}

bool extractAssistantStart(Scenario &scenario)
{
    const auto value = scenario.fields.take(u"_lumetraStart"_s);
    // The key is gone even when its value is not the expected one.
    return value && value->isString() && *value->string() == u"assistant"_s;
}

bool extractPendingUpload(Scenario &scenario)
{
    const auto value = scenario.fields.take(u"_lumetraUpload"_s);
    return value && value->boolean() == true;
}

const QByteArray &identityMarker()
{
    static const QByteArray marker = QByteArrayLiteral("\"_lumetraMac\"");
    return marker;
}

bool isLinked(const QString &file, const SyncDocumentIdentity &identity)
{
    if (QFileInfo(file).suffix().toLower() != u"json"_s)
        return false;
    QFile f(file);
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > kMaxLinkedFileBytes || !f.open(QIODevice::ReadOnly))
        return false;
    // Reading one byte past the limit reveals a file that grew after its size was checked.
    const QByteArray bytes = f.read(kMaxLinkedFileBytes + 1);
    // A plain byte search spares parsing files without the marker. A hit may also lie in a nested
    // object, so the root key is still looked up below.
    if (bytes.size() > kMaxLinkedFileBytes || !bytes.contains(identityMarker()))
        return false;
    try {
        const JSONValue root = JSONValue::parse(bytes);
        const JSONObject *object = root.object();
        if (!object)
            return false;
        const JSONValue *link = object->find(u"_lumetraMac"_s);
        if (!link || link->isNull())
            return false;
        const auto found = SyncDocumentIdentity::fromJSON(*link);
        return found && *found == identity;
    } catch (const UserError &) {
        return false;
    }
}

QStringList files(const SyncDocumentIdentity &identity, const QString &folder)
{
    QStringList linked;
    const QDir dir(folder);
    if (!dir.exists())
        return linked;
    // Directories are listed too, but isLinked() turns them down because they are not files.
    const QStringList entries =
        dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &entry : entries) {
        if (entry.startsWith(u'.'))
            continue;
        const QString path = QDir::cleanPath(dir.filePath(entry));
        if (isLinked(path, identity))
            linked.append(path);
    }
    return linked;
}

} // namespace lumetra::ScenarioFolder
