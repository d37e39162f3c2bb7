#pragma once

#include "editor/BoardFigures.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

namespace lumetra {

class ScenarioBinding;

// The sidebar's moment list: one row per moment, keyed by moment id. A change of one moment or
// of its activities refreshes that row alone, and only when what it shows changed; the rows
// are rebuilt when moments are added, removed or reordered.
class SidebarMoments : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        // 1-based position, as the badge shows it.
        NumberRole,
        // "%@ min" with the minutes in the current locale.
        MinutesRole,
        // The learning type whose colour the badge takes.
        TypeRole,
    };

    explicit SidebarMoments(ScenarioBinding &binding, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    // Qt::DisplayRole is the title, "Sans titre" for a moment without one.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Row of the moment, or -1.
    int rowOf(const QString &momentId) const { return m_rowOf.value(momentId, -1); }
    const SidebarMomentRow &row(int row) const { return m_rows.at(row); }

private:
    void rebuild();
    void refresh(const QString &momentId);

    ScenarioBinding &m_binding;
    QList<SidebarMomentRow> m_rows;
    QStringList m_ids;
    QHash<QString, int> m_rowOf;
};

} // namespace lumetra
