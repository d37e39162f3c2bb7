#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct z_stream_s;

namespace lumetra {

// A strict in-memory reader of the ZIP archives that hold Office packages. Entry names are only
// ever keys of the result, never paths on disk.
namespace ImportZip {

// An entry may always inflate to maximumEntryBytes; a larger one only while it inflates to at
// most maximumRatio times its stored size (an office program's XML stays far below), and never
// past the bound on the total.
inline constexpr qint64 maximumEntryBytes = 20'000'000;
inline constexpr qint64 maximumRatio = 200;
inline constexpr qint64 maximumTotalBytes = 80'000'000;
inline constexpr qint64 maximumEntries = 4096;

using Files = QHash<QString, QByteArray>;

// Every entry under its exact name (directories end in "/" with empty bytes), read in directory
// order; each entry's declared size is checked before it is inflated. Throws ScenarioError;
// nothing partial comes out.
Files files(QByteArrayView archive);

// The archive's directory, checked as files() checks it (names, methods, headers), with nothing
// inflated yet. An entry is held to the size limits when it is read, its declared size counted
// once toward the total of what was read, and checked then against that size and its CRC-32, so
// that a reader can take in a large part piece by piece and leave alone the parts it does not
// need. The bytes must outlive the archive.
class Archive
{
public:
    // Throws ScenarioError.
    explicit Archive(QByteArrayView archive);
    // The bytes would be gone before the archive.
    explicit Archive(QByteArray &&) = delete;

    bool contains(const QString &name) const { return m_index.contains(name); }
    // In directory order.
    QStringList names() const;
    // The entry's CRC-32 as the directory declares it, without reading the entry.
    std::optional<quint32> crc(const QString &name) const;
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
    // The entry once its declared size passes the limits. Throws ScenarioError.
    const Entry &admitted(qsizetype index) const;

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
    mutable QSet<qsizetype> m_admitted;
    mutable qint64 m_admittedBytes = 0;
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
