#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace lumetra {

// What the feed announces: {"version": "1.2.0", "page": "https://…"}.
struct UpdateFeed
{
    QString version;
    // Where the user downloads it; only an https address is kept.
    QUrl page;
    bool operator==(const UpdateFeed &other) const = default;
};

struct UpdateCheck
{
    enum class Outcome { upToDate, available, failed };
    Outcome outcome = Outcome::failed;
    UpdateFeed feed;
    // The finished user text.
    QString message;
};

namespace UpdateFeeds {
// Nothing when the bytes are not such an object or the version is not dotted numbers.
std::optional<UpdateFeed> parse(QByteArrayView bytes);
// Compares dotted numeric versions ("0.10" is newer than "0.9"); missing parts count 0.
int compareVersions(const QString &a, const QString &b);
} // namespace UpdateFeeds

// The update checker. Linux has no update framework here: the feed address is a build setting
// (LUMETRA_UPDATE_FEED); without one, or with one that is not https, nothing can be checked.
class AppUpdater : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxFeedBytes = 64 * 1024;
    static constexpr int timeoutMilliseconds = 15000;

    AppUpdater(const QUrl &feed, const QString &currentVersion, QObject *parent = nullptr);
    // Over the build's feed address and version. Main thread.
    explicit AppUpdater(QObject *parent = nullptr);
    ~AppUpdater() override;

    const QUrl &feed() const { return m_feed; }
    // False without a usable feed and while a check runs.
    bool canCheckForUpdates() const { return m_canCheck; }
    // Tests trust their local server's certificate through this.
    void setSslConfiguration(const QSslConfiguration &configuration);
    void setTimeout(int milliseconds) { m_timeout.setInterval(milliseconds); }

    // Reads the feed and reports through finished(); does nothing while it may not check.
    void checkForUpdates();

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void finished(const lumetra::UpdateCheck &check);

private:
    void setCanCheck(bool canCheck);
    void finish(UpdateCheck check);
    void replyFinished();

    QUrl m_feed;
    QString m_currentVersion;
    bool m_usable = false;
    bool m_canCheck = false;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    bool m_tooLarge = false;
    bool m_timedOut = false;
    QTimer m_timeout;
    std::optional<QSslConfiguration> m_ssl;
};

} // namespace lumetra
