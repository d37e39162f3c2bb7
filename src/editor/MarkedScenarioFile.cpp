/*
 * Adds the markers to a copy of the scenario's fields, so the caller's scenario stays unmarked,
 * then encodes it and picks a free path before writing.
 */
#include "editor/MarkedScenarioFile.h"

#include "model/ScenarioFolder.h"
#include "platform/SafeFiles.h"

using namespace Qt::StringLiterals;

namespace lumetra {

QString MarkedScenarioFile::write(const Scenario &scenario, bool startWithAI, const QString &folder)
{
    JSONObject fields = scenario.fields;
    if (startWithAI)
        fields.insert(u"_lumetraStart"_s, u"assistant"_s);
    fields.insert(u"_lumetraUpload"_s, true);
    const QByteArray bytes = JSONValue(fields).toJson();
    const QString path = ScenarioFolder::availableURL(ScenarioFolder::fileName(scenario.name()),
                                                      folder, std::nullopt);
    // The new-file write still guards against a name taken since it was found free.
    SafeFiles::writeNew(path, bytes);
    ScenarioFolder::hideExtension(path);
    return path;
}

} // namespace lumetra
