#pragma once

#include "catalogues/CatalogResult.h"
#include "model/JSONValue.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace lumetra {

// The built-in competency frameworks, their domains (groups) and competencies. Read-only once
// loaded; only the search index is built later, on the first search.
class CompetencyCatalog
{
public:
    struct Group
    {
        QString id; // unique only within its framework
        QString labelFr;
        std::optional<QString> labelEn;
        QString sourceUrl;
        bool operator==(const Group &) const = default;
    };

    struct Framework
    {
        QString id;
        QString labelFr;
        std::optional<QString> labelEn;
        QList<Group> groups;
        QString sourceUrl;
        bool operator==(const Framework &) const = default;
    };

    struct Competency
    {
        QString id; // the value stored in an activity's "tools"
        QString frameworkId;
        QString groupId;
        QString code;
        QString labelFr;
        std::optional<QString> labelEn;
        std::optional<QStringList> aliases;
        QString descriptionFr;
        std::optional<QString> descriptionEn;
        QString sourceUrl;
        bool operator==(const Competency &) const = default;
    };

    struct DomainSection
    {
        Framework framework;
        Group group;
        QList<Competency> competencies;
        // Framework id, ":" and group id.
        QString id() const { return framework.id + u':' + group.id; }
        bool operator==(const DomainSection &) const = default;
    };

    QList<Framework> frameworks;
    QList<Competency> competencies;
    QHash<QString, Competency> competenciesByID; // first of a repeated id wins
    QHash<QString, Framework> frameworksByID;    // first of a repeated id wins
    QHash<QString, Group> groupsByKey;           // "framework:group"; last of a repeated key wins

    // Strict decoding of the resource object, then the indexes.
    static CompetencyCatalog fromJSON(const JSONValue &root);
    static CompetencyCatalog decode(QByteArrayView bytes);
    static CatalogResult<CompetencyCatalog> load(const QString &path);
    // The catalogue of :/competencies.json, loaded once per process (also when it fails).
    static const CatalogResult<CompetencyCatalog> &shared();

    // Competencies kept by every filter, in catalogue order. An empty framework or group id
    // means any; an empty set of selected ids keeps nothing.
    QList<Competency>
    matching(const QString &frameworkID, const QString &groupID, const QString &search,
             const std::optional<QSet<QString>> &selectedIDs = std::nullopt) const;
    // The given competencies by framework and group, in catalogue order; those whose framework
    // or group is unknown belong to no section.
    QList<DomainSection> sections(const QList<Competency> &list) const;
    // "Framework · Domain" in the interface language.
    QString context(const Competency &competency) const;
    // The framework's label (the domain's for a school's own progression) and the code.
    QString shortLabel(const Competency &competency) const;

    // Case and accents dropped, "’" read as "'": the same for catalogue texts and queries.
    static QString folded(const QString &text);
    static QString groupKey(const QString &frameworkId, const QString &groupId);

    // The framework whose tags are labelled by domain rather than by framework.
    static constexpr QStringView domainLabelledFramework = u"orvalenne";

    bool operator==(const CompetencyCatalog &other) const
    {
        return frameworks == other.frameworks && competencies == other.competencies;
    }

    // True once a search has built the index (for tests of its laziness).
    bool hasSearchIndex() const;

private:
    struct SearchEntry
    {
        QString text;
        QSet<QString> words;
    };
    using SearchIndex = QHash<QString, SearchEntry>;

    // Shared by copies of the catalogue; the lock guards only the stored pointer.
    struct SearchIndexCache
    {
        mutable QMutex mutex;
        std::shared_ptr<const SearchIndex> entries;
    };

    std::shared_ptr<const SearchIndex> searchIndex() const;
    SearchIndex buildSearchIndex() const;
    void buildIndexes();

    std::shared_ptr<SearchIndexCache> m_searchCache = std::make_shared<SearchIndexCache>();
};

} // namespace lumetra
