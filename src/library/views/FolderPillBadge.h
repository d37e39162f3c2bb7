#pragma once

#include "library/ScenarioOrgFolder.h"

#include <QAbstractButton>

#include <functional>

namespace lumetra {

// A small pill with a folder's name in its colour; a plain button only when given a tap action.
class FolderPillBadge : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FolderPillBadge(ScenarioOrgFolder folder, std::function<void()> onTap = {},
                             QWidget *parent = nullptr);

    const ScenarioOrgFolder &folder() const { return m_folder; }
    void setFolder(ScenarioOrgFolder folder);
    bool isTappable() const { return bool(m_onTap); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScenarioOrgFolder m_folder;
    std::function<void()> m_onTap;
};

} // namespace lumetra
