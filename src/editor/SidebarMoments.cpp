/*
 * Turns the binding's moments into list rows and keeps them in step with its signals. rebuild()
 * reads the whole scenario and resets the model, while refresh() rereads one moment and falls back
 * on rebuild() when its row no longer fits. m_rows, m_ids and m_rowOf describe the same positions,
 * so they are replaced together between the two reset calls.
 */
#include "editor/SidebarMoments.h"

#include "editor/ScenarioBinding.h"
#include "model/L10n.h"

using namespace Qt::StringLiterals;

namespace lumetra {

SidebarMoments::SidebarMoments(ScenarioBinding &binding, QObject *parent)
    : QAbstractListModel(parent)
    , m_binding(binding)
{
    connect(&binding, &ScenarioBinding::momentListChanged, this, &SidebarMoments::rebuild);
    connect(&binding, &ScenarioBinding::momentChanged, this, &SidebarMoments::refresh);
    connect(&binding, &ScenarioBinding::activityListChanged, this, &SidebarMoments::refresh);
    // Passes on the moment id alone, since refresh() works on a whole row.
    connect(&binding, &ScenarioBinding::activityChanged, this,
            [this](const QString &momentId) { refresh(momentId); });
    rebuild();
}

int SidebarMoments::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SidebarMoments::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SidebarMomentRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title.isEmpty() ? L10n::tr(u"Sans titre"_s) : row.title;
    case Qt::ToolTipRole:
        // Qt renders a tooltip that looks like rich text as such, so a title holding "<b>" is
        // escaped.
        return row.title.toHtmlEscaped();
    case IdRole:
        return m_ids.at(index.row());
    case NumberRole:
        return qlonglong(row.index + 1);
    case MinutesRole:
        return L10n::fmt(u"%@ min"_s, formatMinutes(row.duration));
    case TypeRole:
        return row.dominantType;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarMoments::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "momentId");
    names.insert(NumberRole, "number");
    names.insert(MinutesRole, "minutes");
    names.insert(TypeRole, "type");
    return names;
}

void SidebarMoments::rebuild()
{
    const QList<Moment> moments = m_binding.scenario().moments();
    QList<SidebarMomentRow> rows;
    QStringList ids;
    rows.reserve(moments.size());
    ids.reserve(moments.size());
    for (qsizetype i = 0; i < moments.size(); ++i) {
        rows.append(SidebarMomentRow::from(moments[i], i));
        ids.append(moments[i].id());
    }
    // A reset makes views drop their selection, so equal content skips it. Ids are compared too:
    // two moments can look alike and differ by id.
    if (rows == m_rows && ids == m_ids)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    m_ids = std::move(ids);
    // The loop runs backwards and insert() overwrites: ids a, b, a leave a at row 0.
    m_rowOf.clear();
    // The first holder of an id answers for it, as the edits find moments.
    for (int i = int(m_ids.size()) - 1; i >= 0; --i)
        m_rowOf.insert(m_ids[i], i);
    endResetModel();
}

void SidebarMoments::refresh(const QString &momentId)
{
    const int row = rowOf(momentId);
    const std::optional<Moment> moment = row < 0 ? std::nullopt : m_binding.scenario().moment(row);
    // After a move or removal the row may hold another moment, whose figures must not be written
    // under this id.
    if (!moment || moment->id() != momentId) {
        rebuild();
        return;
    }
    SidebarMomentRow next = SidebarMomentRow::from(*moment, row);
    if (next == m_rows[row])
        return;
    m_rows[row] = std::move(next);
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

} // namespace lumetra
