#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct z_stream_s;

namespace lumetra {

// A strict in-memory reader of the ZIP archives that hold Office packages. Entry names are only
// ever keys of the result, never paths on disk.
namespace ImportZip {

inline constexpr qint64 maximumEntryBytes = 20'000'000;
inline constexpr qint64 maximumTotalBytes = 80'000'000;
inline constexpr qint64 maximumEntries = 4096;

using Files = QHash<QString, QByteArray>;

// Every entry under its exact name (directories end in "/" with empty bytes). Declared sizes are
// checked before anything is inflated. Throws ScenarioError; nothing partial comes out.
Files files(QByteArrayView archive);

// The archive's directory, checked as files() checks it (declared sizes, names, headers), with
// nothing inflated yet: an entry is inflated when it is read and checked then against its
// declared size and CRC-32, so that a reader can take in a large part piece by piece. The bytes
// must outlive the archive.
class Archive
{
public:
    // Throws ScenarioError.
    explicit Archive(QByteArrayView archive);

    bool contains(const QString &name) const { return m_index.contains(name); }
    // In directory order.
    QStringList names() const;
    // The entry's bytes. Throws ScenarioError.
    QByteArray read(const QString &name) const;
    // A read-only sequential device over the entry's inflated bytes; null for an unknown name.
    // A damaged entry ends the device early; Stream::check() then tells why.
    class Stream;
    std::unique_ptr<Stream> open(const QString &name) const;

private:
    struct Entry
    {
        QString name;
        quint32 method = 0;
        quint32 crc = 0;
        qint64 size = 0;
        QByteArrayView stored;
    };
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

class Archive::Stream : public QIODevice
{
public:
    explicit Stream(const Archive::Entry &entry);
    ~Stream() override;
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;

    bool isSequential() const override { return true; }
    // Reads what is left, then throws ScenarioError unless the entry held exactly its declared
    // size with its CRC-32.
    void check();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    Archive::Entry m_entry;
    std::unique_ptr<z_stream_s> m_inflate;
    qint64 m_consumed = 0;
    qint64 m_produced = 0;
    quint32 m_crc = 0;
    bool m_finished = false;
    bool m_failed = false;
};

} // namespace ImportZip
} // namespace lumetra
