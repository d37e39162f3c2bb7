#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lumetra {

// The three arrangements of the expanded editor, chosen once for every editor.
enum class EditorLayout { write, split, preview };

namespace EditorLayouts {

inline constexpr auto settingsKey = "markdownEditorLayout";

const QList<EditorLayout> &allCases();
QString rawValue(EditorLayout layout);
std::optional<EditorLayout> fromRawValue(const QString &raw);
// Translated.
QString title(EditorLayout layout);
QString symbol(EditorLayout layout);

// The stored choice; split when nothing, or nothing known, is stored.
EditorLayout stored();
void store(EditorLayout layout);

} // namespace EditorLayouts

} // namespace lumetra
