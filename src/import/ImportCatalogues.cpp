#include "import/ImportCatalogues.h"

#include "import/ImportValues.h"

#include <QHash>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace lumetra::ImportCatalogues {

namespace {

struct State
{
    std::optional<ImportCompetencyCatalogue> competencies;
    std::shared_ptr<const ImportSchoolCatalogue> schools;
    std::shared_ptr<const std::vector<CompetencyAlias>> aliases;
};

std::mutex &stateMutex()
{
    static std::mutex mutex;
    return mutex;
}

State &state()
{
    static State s;
    return s;
}

} // namespace

void install(std::optional<ImportCompetencyCatalogue> competencies,
             std::optional<ImportSchoolCatalogue> schools)
{
    std::lock_guard lock(stateMutex());
    State &s = state();
    s.competencies = std::move(competencies);
    s.schools =
        schools ? std::make_shared<const ImportSchoolCatalogue>(std::move(*schools)) : nullptr;
    s.aliases.reset();
}

std::shared_ptr<const ImportSchoolCatalogue> schools()
{
    std::lock_guard lock(stateMutex());
    return state().schools;
}

std::shared_ptr<const std::vector<CompetencyAlias>> competencyAliases()
{
    std::lock_guard lock(stateMutex());
    State &s = state();
    if (!s.aliases) {
        s.aliases = std::make_shared<const std::vector<CompetencyAlias>>(
            s.competencies ? buildAliases(*s.competencies) : std::vector<CompetencyAlias>{});
    }
    return s.aliases;
}

std::vector<CompetencyAlias> buildAliases(const ImportCompetencyCatalogue &catalogue)
{
    QHash<QString, const ImportFramework *> frameworks;
    for (const ImportFramework &f : catalogue.frameworks) {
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
        for (const QString &label : {c.labelFr, english})
            names << c.code + u". "_s + label << c.code + u" \u00B7 "_s + label;
        if (const ImportFramework *f = frameworks.value(c.frameworkId)) {
            QStringList labels{f->labelFr};
            if (f->labelEn)
                labels << *f->labelEn;
            for (const QString &label : labels)
                names << label + u' ' + c.code << label + u" \u00B7 "_s + c.code;
        }
        for (const QString &name : names) {
            const QString folded = ImportValues::token(name);
            if (folded.isEmpty())
                continue;
            auto it = owners.find(folded);
            if (it == owners.end()) {
                order.push_back(folded);
                owners.insert(folded, {c.id});
            } else if (!it->contains(c.id)) {
                it->append(c.id);
            }
        }
    }

    std::vector<CompetencyAlias> table;
    for (const QString &name : order) {
        const QStringList &ids = owners[name];
        if (ids.size() == 1)
            table.push_back({name, ids.front()});
    }
    std::stable_sort(table.begin(), table.end(),
                     [](const auto &a, const auto &b) { return a.label.size() > b.label.size(); });
    return table;
}

} // namespace lumetra::ImportCatalogues
