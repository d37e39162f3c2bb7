#pragma once

#include "richtext/RichWebContent.h"
#include "richtext/RichWebHost.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace lumetra {

// Keeps one rich web page alive across updates: a new body is swapped into the loaded page by
// setContent(), a change of style reloads, and a page loaded without the math renderer is
// reloaded once when its body gains a "$". Main thread only; pure state over a RichWebHost.
class RichWebCoordinator
{
public:
    enum class Navigation { LinkActivation, Other };

    // Larger pages cannot be loaded from a string (the engine's data-URL limit); they load
    // with an empty body that setContent() fills once the page is ready.
    static constexpr qsizetype kMaxInlinePageUrl = 2 * 1024 * 1024;

    explicit RichWebCoordinator(RichWebHost &host);

    // The view was created with this value: store it and load the page.
    void start(RichWebContent value);
    // Each new value of the view.
    void update(RichWebContent value);
    // The engine finished loading the page successfully.
    void loadFinished();
    // Whether the page may follow a navigation; links leave for the user's browser instead.
    bool acceptNavigation(Navigation kind, const QUrl &url);
    // The page's "size" message: its content height in CSS pixels.
    void sizeMessage(const QVariant &body);

    const std::optional<RichWebContent> &parent() const { return m_parent; }
    const QString &shownBody() const { return m_shownBody; }
    bool loadedMath() const { return m_loadedMath; }
    bool ready() const { return m_ready; }

    // A JSON string literal, also valid JavaScript; "/" is escaped so "</script>" cannot end a
    // script element.
    // The only links handed to the desktop: http, https and mailto, in any letter case.
    static bool opensExternally(const QUrl &url);
    static QString jsString(const QString &text);
    static QString styleSignature(const RichWebContent &value);
    // The whole page for a value, with or without the math renderer, in the given language.
    static QString page(const RichWebContent &value, const QString &body, bool withMath,
                        const QString &language);
    // Length of the data URL the engine builds from a page.
    static qsizetype inlineUrlLength(const QString &page);

private:
    void load();
    void setContent(const QString &body);
    void reveal(const QString &anchor);

    RichWebHost &m_host;
    std::optional<RichWebContent> m_parent;
    QString m_shownBody;
    std::optional<QString> m_shownAnchor;
    QString m_loadedStyle;
    bool m_loadedMath = false;
    bool m_ready = false;
};

} // namespace lumetra
