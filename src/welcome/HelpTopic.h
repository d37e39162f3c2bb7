#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumetra {

// The help centre's articles, one page each under :/Web/.
enum class HelpTopic {
    start,
    formatting,
    board,
    parameters,
    importExport,
    assistant,
    account,
    privacy,
    legal,
};

namespace HelpTopics {

QList<HelpTopic> all();
// The topics of the Help menu's legal group.
QList<HelpTopic> legal();
// The page name: the file stem under :/Web/.
QString pageName(HelpTopic topic);
std::optional<HelpTopic> fromPageName(const QString &page);
// The topic named as in the code ("formatting", "board", ...), as other areas name it.
std::optional<HelpTopic> fromIdentifier(const QString &identifier);
// The topic's title in the current interface language.
QString title(HelpTopic topic);

// The resource file of a page in a language: the ".en.html" variant for English when it
// exists, else the French page.
QString resourcePath(HelpTopic topic, const QString &language);
// The page's address, scrolled to the anchor when one is given.
QUrl url(HelpTopic topic, const QString &anchor, const QString &language);

// A page address of ours (qrc:/Web/…): navigation inside the help stays in the window.
bool isHelpPage(const QUrl &url);

struct SearchHit
{
    HelpTopic topic;
    // The section's anchor and heading; empty when the topic's title matched.
    QString anchor;
    QString heading;
    bool operator==(const SearchHit &other) const = default;
};

// The sections whose heading or text holds every word of the query (case and accents
// folded), in topic order; a topic whose title matches comes first in its group. Main thread
// (the pages are read once and kept).
QList<SearchHit> search(const QString &query, const QString &language);

} // namespace HelpTopics

} // namespace lumetra
