#pragma once

#include <QList>
#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;

namespace lumetra {

// The formatting commands of the expanded editor, in toolbar and shortcut-search order.
enum class MarkdownAction { bold, italic, heading, list, orderedList, quote, link, math };

namespace MarkdownActions {

const QList<MarkdownAction> &allCases();
QString rawValue(MarkdownAction action);
std::optional<MarkdownAction> fromRawValue(const QString &raw);
// Translated.
QString title(MarkdownAction action);
// Lower case, one character.
QString shortcutKey(MarkdownAction action);
bool needsShift(MarkdownAction action);
// "Ctrl+B", "Ctrl+Shift+H"…
QString shortcutLabel(MarkdownAction action);
// Icon name of the toolbar key.
QString symbol(MarkdownAction action);

// The X11 keycode of the key that carries 7 on a PC keyboard, whatever the layout.
inline constexpr quint32 sevenKeyScanCode = 16;

// Ctrl must be down, Alt and Meta up; Shift selects the actions that need it. `key` is a Qt::Key.
std::optional<MarkdownAction> matching(Qt::KeyboardModifiers modifiers, int key,
                                       quint32 nativeScanCode = 0);
std::optional<MarkdownAction> matching(const QKeyEvent &event);

} // namespace MarkdownActions

} // namespace lumetra
