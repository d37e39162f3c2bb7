#pragma once

#include <QStringView>

namespace lumetra {

class Scenario;

// Markdown in the layout of the Markdown export (and of the Word and HTML readers) to scenarios.
namespace ScenarioTextReader {

// Line based: headings and labelled lines choose where the following text goes; text without a
// destination is dropped, and the paragraphs so dropped once the scenario's structure has begun
// are added to `dropped` when given. Throws ScenarioError.
Scenario markdown(QStringView text, qsizetype *dropped = nullptr);

} // namespace ScenarioTextReader
} // namespace lumetra
