/*
 * Compares each file with the base as parsed scenarios, not as bytes, so that layout differences
 * in the JSON do not count. Whatever cannot be read or parsed yields no scenario and is left out
 * of the result.
 */
#include "editor/SiteDeletionTrash.h"

#include "model/ScenarioDocument.h"

#include <QFile>

namespace lumetra {

namespace {

std::optional<Scenario> readScenario(const QString &path)
{
    QFile file(path);
    // A file of exactly maxDocumentBytes is still read; one byte more counts as unreadable.
    if (!file.open(QIODevice::ReadOnly) || file.size() > Scenario::maxDocumentBytes)
        return std::nullopt;
    try {
        const JSONValue value = JSONValue::parse(file.readAll());
        if (!value.isObject())
            return std::nullopt;
        // Undecoded on purpose: the lenient decoder repairs ids, which would hide a difference.
        return Scenario(*value.object());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

Scenario withoutMarkers(Scenario scenario)
{
    // Both sides of the comparison must pass through here, or markers alone would make them
    // differ.
    return ScenarioDocument::fromImported(std::move(scenario)).scenario;
}

} // namespace

QStringList SiteDeletionTrash::filesToTrash(const QStringList &files,
                                            const std::optional<Scenario> &base)
{
    QStringList equal;
    if (!base)
        return equal;
    const Scenario agreed = withoutMarkers(*base);
    for (const QString &file : files) {
        const std::optional<Scenario> held = readScenario(file);
        if (held && withoutMarkers(*held) == agreed)
            equal.append(file);
    }
    return equal;
}

} // namespace lumetra
