#pragma once

#include "welcome/HelpTopic.h"

#include <QObject>
#include <QString>

namespace lumetra {

// The help state (the application makes one): the topic the help window shows and the anchor
// it scrolls to. Main thread.
class HelpCenter : public QObject
{
    Q_OBJECT

public:
    explicit HelpCenter(QObject *parent = nullptr);

    HelpTopic topic() const { return m_topic; }
    const QString &anchor() const { return m_anchor; }
    void setTopic(HelpTopic topic);
    void setAnchor(const QString &anchor);
    // Both at once, with one change signal.
    void show(HelpTopic topic, const QString &anchor = {});

signals:
    void changed();

private:
    HelpTopic m_topic = HelpTopic::start;
    QString m_anchor;
};

} // namespace lumetra
