/*
 * Supplies the school and competency catalogues that import matching reads, and finds the
 * competency named at the start of a folded text. The current catalogues sit in one state behind
 * one mutex: first use fills it with the shipped ones, an install replaces them, and the alias
 * index is built when first asked for after that. Results are shared pointers, so a caller's
 * catalogue or index stays valid when another is installed. The alias table keeps only names with
 * a single owner, which lets a match give one id without a further choice.
 */
#include "import/ImportCatalogues.h"

#include "catalogues/CompetencyCatalog.h"
#include "catalogues/SchoolCatalog.h"
#include "import/ImportValues.h"

#include <QHash>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace lumetra {

CompetencyAliasIndex::CompetencyAliasIndex(std::vector<CompetencyAlias> table)
    : m_table(std::move(table))
{
    // The hash holds views and pointers into m_table, so the table must not change once this loop
    // has begun.
    m_byLabel.reserve(qsizetype(m_table.size()));
    for (const CompetencyAlias &alias : m_table) {
        const QStringView label(alias.label);
        // Inserting would replace an earlier entry, so the check is what lets the first alias of a
        // label win.
        if (!m_byLabel.contains(label))
            m_byLabel.insert(label, &alias);
        m_longest = std::max(m_longest, label.size());
    }
}

const CompetencyAlias *CompetencyAliasIndex::leading(QStringView folded) const
{
    if (m_byLabel.isEmpty() || folded.isEmpty())
        return nullptr;
    // A text longer than the longest label cannot be a label as a whole, so it goes straight to
    // the comma search.
    if (folded.size() <= m_longest) {
        if (const auto it = m_byLabel.constFind(folded); it != m_byLabel.cend())
            return *it;
    }
    // Otherwise a label ends at a comma within reach of the longest label, the furthest first.
    for (qsizetype i = std::min(folded.size() - 1, m_longest); i > 0; --i) {
        // With labels "a" and "a, b", the text "a, b, c" is tried at the comma at 4 first and
        // gives "a, b"; the comma at 1 is not reached. Stopping above 0 keeps an empty label from
        // being tried.
        if (folded[i] != u',')
            continue;
        if (const auto it = m_byLabel.constFind(folded.left(i)); it != m_byLabel.cend())
            return *it;
    }
    return nullptr;
}

} // namespace lumetra

namespace lumetra::ImportCatalogues {

namespace {

struct State
{
    // Kept apart from the catalogues because they may be empty after an install too, and that must
    // not bring the shipped ones back.
    bool installed = false;
    std::optional<ImportCompetencyCatalogue> competencies;
    std::shared_ptr<const ImportSchoolCatalogue> schools;
    // Null until requested, and reset whenever the competencies change, since it is derived from
    // them.
    std::shared_ptr<const CompetencyAliasIndex> index;
};

std::mutex &stateMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<ImportCompetencyCatalogue> shippedCompetencies()
{
    const CompetencyCatalog *catalog = CompetencyCatalog::shared().value();
    if (!catalog)
        return std::nullopt;
    ImportCompetencyCatalogue out;
    for (const auto &f : catalog->frameworks)
        out.frameworks.push_back({f.id, f.labelFr, f.labelEn});
    for (const auto &c : catalog->competencies)
        out.competencies.push_back(
            {c.id, c.frameworkId, c.code, c.labelFr, c.labelEn, c.aliases.value_or(QStringList())});
    return out;
}

std::optional<ImportSchoolCatalogue> shippedSchools()
{
    const SchoolCatalog *catalog = SchoolCatalog::shared().value();
    if (!catalog)
        return std::nullopt;
    const auto option = [](const SchoolCatalog::Option &o) {
        ImportSchoolOption converted{o.value, {}};
        for (auto it = o.labels.cbegin(); it != o.labels.cend(); ++it)
            converted.labels.emplace_back(it.key(), it.value());
        return converted;
    };
    ImportSchoolCatalogue out;
    for (const auto &system : catalog->systems) {
        out.systems.push_back(option(system));
        // A system without levels gets no entry at all, so a lookup in levels has to allow for a
        // missing key.
        if (!catalog->levels.contains(system.value))
            continue;
        std::vector<ImportSchoolOption> levels;
        for (const auto &level : catalog->levelsOf(system.value))
            levels.push_back(option(level));
        out.levels.emplace(system.value, std::move(levels));
    }
    return out;
}

void installShipped(State &s)
{
    // Takes the state as a parameter because state() calls this function; calling state() from
    // here would recurse. The mutex must already be held.
    s.installed = true;
    s.competencies = shippedCompetencies();
    auto schools = shippedSchools();
    s.schools =
        schools ? std::make_shared<const ImportSchoolCatalogue>(std::move(*schools)) : nullptr;
    s.index.reset();
}

// Until something installs catalogues, the built-in ones serve.
State &state()
{
    // Reads and fills the state without locking, so callers must hold stateMutex() first.
    static State s;
    if (!s.installed)
        installShipped(s);
    return s;
}

} // namespace

void install(std::optional<ImportCompetencyCatalogue> competencies,
             std::optional<ImportSchoolCatalogue> schools)
{
    std::lock_guard lock(stateMutex());
    State &s = state();
    s.installed = true;
    s.competencies = std::move(competencies);
    s.schools =
        schools ? std::make_shared<const ImportSchoolCatalogue>(std::move(*schools)) : nullptr;
    // Only this reference is dropped; callers that still hold the old index keep it alive.
    s.index.reset();
}

void installBuiltIn()
{
    std::lock_guard lock(stateMutex());
    installShipped(state());
}

std::shared_ptr<const ImportSchoolCatalogue> schools()
{
    std::lock_guard lock(stateMutex());
    return state().schools;
}

std::shared_ptr<const CompetencyAliasIndex> competencyIndex()
{
    std::lock_guard lock(stateMutex());
    State &s = state();
    // Built under the lock, so threads that ask together share one index. The mutex is not
    // recursive, so buildAliases() must not call back into the locking functions here.
    if (!s.index) {
        s.index = std::make_shared<const CompetencyAliasIndex>(
            s.competencies ? buildAliases(*s.competencies) : std::vector<CompetencyAlias>{});
    }
    return s.index;
}

std::shared_ptr<const std::vector<CompetencyAlias>> competencyAliases()
{
    const auto index = competencyIndex();
    // This pointer shares ownership of the index but points at its table, so the table is not
    // copied and the index lives as long as the result.
    return {index, &index->table()};
}

std::vector<CompetencyAlias> buildAliases(const ImportCompetencyCatalogue &catalogue)
{
    QHash<QString, const ImportFramework *> frameworks;
    for (const ImportFramework &f : catalogue.frameworks) {
        // The first framework with an id wins. The pointers refer to the caller's catalogue and
        // are used only during this call.
        if (!frameworks.contains(f.id))
            frameworks.insert(f.id, &f);
    }

    // Folded name -> the competencies carrying it, names kept in first-seen order.
    std::vector<QString> order;
    QHash<QString, QStringList> owners;
    for (const ImportCompetency &c : catalogue.competencies) {
        QStringList names{c.id, c.code};
        names += c.aliases;
        const QString english = c.labelEn.value_or(c.labelFr);
        names << c.labelFr << english;
        // For code "C1" and label "Lire" this adds "C1. Lire" and "C1 · Lire".
        for (const QString &label : {c.labelFr, english})
            names << c.code + u". "_s + label << c.code + u" \u00B7 "_s + label;
        // An unknown framework id gives null, and the competency keeps only the names that need no
        // framework.
        if (const ImportFramework *f = frameworks.value(c.frameworkId)) {
            QStringList labels{f->labelFr};
            if (f->labelEn)
                labels << *f->labelEn;
            for (const QString &label : labels) {
                names << label + u' ' + c.code << label + u" \u00B7 "_s + c.code;
                // As the rich exports write a competency another framework shares.
                for (const QString &name : {c.labelFr, english})
                    names << c.code + u" \u00B7 "_s + name + u" ("_s + label + u')';
            }
        }
        for (const QString &name : names) {
            const QString folded = ImportValues::token(name);
            // A missing code or alias can fold to nothing, and an empty name would match no real
            // cell.
            if (folded.isEmpty())
                continue;
            auto it = owners.find(folded);
            if (it == owners.end()) {
                order.push_back(folded);
                owners.insert(folded, {c.id});
            } else if (!it->contains(c.id)) {
                // A second competency makes the name ambiguous. The same one arriving twice, as
                // when the English label falls back to the French, is not added again.
                it->append(c.id);
            }
        }
    }

    std::vector<CompetencyAlias> table;
    for (const QString &name : order) {
        // If two competencies share the code "C1", the bare code has two owners and is dropped,
        // while a form with the framework's label can still be unique. Walking order instead of
        // the hash keeps the result the same from run to run.
        const QStringList &ids = owners[name];
        if (ids.size() == 1)
            table.push_back({name, ids.front()});
    }
    // The stable sort leaves labels of equal length in first-seen order, and a scan meets a longer
    // label before a shorter one that begins it.
    std::stable_sort(table.begin(), table.end(),
                     [](const auto &a, const auto &b) { return a.label.size() > b.label.size(); });
    return table;
}

} // namespace lumetra::ImportCatalogues
