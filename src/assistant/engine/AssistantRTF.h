#pragma once

#include <QByteArrayView>
#include <QString>

#include <stop_token>

namespace lumetra {

// The plain characters of an RTF document: paragraphs, line breaks, tabs, table cells and
// Unicode escapes; fonts, styles, pictures and other destinations are skipped.
namespace AssistantRTF {

// Deeper group nesting is refused, so a file of endless "{" cannot exhaust memory or time.
inline constexpr int maximumDepth = 256;

// Throws ScenarioError ("Document RTF illisible.") or, once stopped, CancellationError.
QString text(QByteArrayView bytes, std::stop_token stop = {});

} // namespace AssistantRTF
} // namespace lumetra
