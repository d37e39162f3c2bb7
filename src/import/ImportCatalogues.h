#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumetra {

// The parts of the competency and school catalogues that import matching reads: the built-in
// catalogues unless others are installed (tests install their own).
struct ImportFramework
{
    QString id;
    QString labelFr;
    std::optional<QString> labelEn;
};

struct ImportCompetency
{
    QString id;
    QString frameworkId;
    QString code;
    QString labelFr;
    std::optional<QString> labelEn;
    QStringList aliases;
};

struct ImportCompetencyCatalogue
{
    std::vector<ImportFramework> frameworks;
    std::vector<ImportCompetency> competencies;
};

struct ImportSchoolOption
{
    QString value;
    // Language code and label, every language the catalogue gives.
    std::vector<std::pair<QString, QString>> labels;
};

struct ImportSchoolCatalogue
{
    std::vector<ImportSchoolOption> systems;
    std::map<QString, std::vector<ImportSchoolOption>> levels;
};

// One folded competency name that belongs to exactly one competency.
struct CompetencyAlias
{
    QString label;
    QString id;
};

// The alias table looked up by label, so that matching a cell costs its own length and not the
// table's.
class CompetencyAliasIndex
{
public:
    explicit CompetencyAliasIndex(std::vector<CompetencyAlias> table);
    CompetencyAliasIndex(const CompetencyAliasIndex &) = delete;
    CompetencyAliasIndex &operator=(const CompetencyAliasIndex &) = delete;

    const std::vector<CompetencyAlias> &table() const { return m_table; }
    // The longest alias that is the whole folded text or is followed in it by a comma; null when
    // none is.
    const CompetencyAlias *leading(QStringView folded) const;

private:
    std::vector<CompetencyAlias> m_table;
    // Views into m_table's labels; the first alias of a label wins, as in a scan of the table.
    QHash<QStringView, const CompetencyAlias *> m_byLabel;
    qsizetype m_longest = 0;
};

namespace ImportCatalogues {

// Installs other catalogues (none: the catalogue failed to load), in place of the built-in
// ones. Installing again replaces them and rebuilds the alias table on next use.
void install(std::optional<ImportCompetencyCatalogue> competencies,
             std::optional<ImportSchoolCatalogue> schools);

// Goes back to the built-in catalogues.
void installBuiltIn();

// The school catalogue, or null when none was loaded.
std::shared_ptr<const ImportSchoolCatalogue> schools();

// The competency alias table, longest labels first; empty without a catalogue.
std::shared_ptr<const std::vector<CompetencyAlias>> competencyAliases();
// The same table with its index, built once per installed catalogue.
std::shared_ptr<const CompetencyAliasIndex> competencyIndex();

// Built from a catalogue; exposed for tests of the ambiguity and ordering rules.
std::vector<CompetencyAlias> buildAliases(const ImportCompetencyCatalogue &catalogue);

} // namespace ImportCatalogues
} // namespace lumetra
