/*
 * Forwards each height the page reports to the function given at construction, or drops it when
 * that function is empty.
 */
#include "richtext/views/RichWebSizeBridge.h"

namespace lumetra {

RichWebSizeBridge::RichWebSizeBridge(std::function<void(const QVariant &)> target, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target))
{
}

void RichWebSizeBridge::report(const QVariant &height)
{
    if (m_target)
        m_target(height);
}

} // namespace lumetra
