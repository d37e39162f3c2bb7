#include "welcome/HelpCenter.h"

namespace lumetra {

HelpCenter::HelpCenter(QObject *parent)
    : QObject(parent)
{
}

void HelpCenter::setTopic(HelpTopic topic) { show(topic, m_anchor); }

void HelpCenter::setAnchor(const QString &anchor) { show(m_topic, anchor); }

void HelpCenter::show(HelpTopic topic, const QString &anchor)
{
    m_topic = topic;
    m_anchor = anchor;
    // Signalled even when unchanged: asking again scrolls back to the anchor.
    emit changed();
}

} // namespace lumetra
