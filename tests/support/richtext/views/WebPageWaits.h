#pragma once

#include "support/EventLoop.h"

#include <QVariant>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <optional>

namespace lumetra::test {

// runJavaScript does not await promises: scripts here return plain values.
inline QVariant evaluate(QWebEnginePage *page, const QString &script, int milliseconds = 10000)
{
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [result](const QVariant &value) { *result = value; });
    waitUntil([&] { return result->has_value(); }, milliseconds);
    return result->value_or(QVariant());
}

} // namespace lumetra::test
