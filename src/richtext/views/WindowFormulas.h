#pragma once

class QWidget;

namespace lumetra {

class FormulaImages;

// The formula images a window hands down to every view in it that shows formulas, so that all
// the windows of the application share one cache. Installed on any ancestor widget; a view
// under none shows its formulas as written.
namespace WindowFormulas {

void install(QWidget *ancestor, FormulaImages *images);
// The images installed on `widget` or the nearest of its ancestors, else null.
FormulaImages *find(const QWidget *widget);

} // namespace WindowFormulas

} // namespace lumetra
