#pragma once

#include "model/SyncDocumentIdentity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumetra {

class Scenario;

// The save folder chosen by the user, and the naming of scenario files after their titles.
// Folders and files are absolute paths.
namespace ScenarioFolder {

inline constexpr char16_t kSettingKey[] = u"scenarioFolderPath";
// A stored folder is checked on disk at most this often.
inline constexpr qint64 kCacheMilliseconds = 2000;
inline constexpr int kMaxStemGraphemes = 80;
// Leaves room for " 9999999.json" under the 255-byte name limit of Linux file systems.
inline constexpr int kMaxStemBytes = 242;
// Files read when looking for linked files are skipped past this size.
inline constexpr qint64 kMaxLinkedFileBytes = 20'000'000;

// The save folder when one is stored and names an existing directory.
std::optional<QString> current();
// Stores a folder chosen by the user (the folder chooser calls this once confirmed).
void remember(const QString &folder);

QString fileName(const QString &title);
QString availableURL(const QString &stem, const QString &folder,
                     const std::optional<QString> &excluding = std::nullopt);
std::optional<QString> renamedURL(const QString &file, const QString &previousTitle,
                                  const QString &title);
bool hasContent(const Scenario &scenario);
// Linux file managers have no per-file hidden-extension attribute: nothing to do.
void hideExtension(const QString &file);

bool extractAssistantStart(Scenario &scenario);
bool extractPendingUpload(Scenario &scenario);

// The sync-identity key as written in a file, quotes included.
const QByteArray &identityMarker();
// True when the file is a ".json" file whose root carries exactly this identity.
bool isLinked(const QString &file, const SyncDocumentIdentity &identity);
// The linked JSON files directly in the folder, hidden entries skipped, in listing order.
QStringList files(const SyncDocumentIdentity &identity, const QString &folder);

// Milliseconds of a clock that keeps counting while the machine sleeps; replaceable in tests.
void setClockForTesting(std::function<qint64()> clock);

} // namespace ScenarioFolder

} // namespace lumetra
