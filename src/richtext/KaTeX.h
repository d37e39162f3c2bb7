#pragma once

#include <QString>

#include <optional>

// The math renderer shipped in the resources (:/Web/katex/), turned into one self-contained head
// fragment that works in a page loaded from a string: style sheet with the fonts embedded as data
// URIs, the renderer and auto-render scripts, and renderMath(root). Cached values are computed
// once per process and are safe to read from any thread.
namespace lumetra::KaTeX {

// ":/Web/katex" when the resources hold the renderer.
std::optional<QString> directory();
QString css();
QString script();
// Assembled anew on each call from the cached style sheet and script.
QString head();
// A file of the folder as UTF-8 text; empty when absent, unreadable or not UTF-8.
QString read(const QString &name);

// The page may call renderMath(root) after the fragment; it does nothing without the renderer.
QString renderMathFunction();

// The uncached forms behind the values above, over any folder (absent: no renderer).
QString readIn(const std::optional<QString> &folder, const QString &name);
QString cssIn(const std::optional<QString> &folder);
QString scriptIn(const std::optional<QString> &folder);
QString headWith(const QString &css, const QString &script);

} // namespace lumetra::KaTeX
