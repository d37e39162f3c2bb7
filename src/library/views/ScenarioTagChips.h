#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace lumetra {

class FlowLayout;

// The first `limit` tags as chips in a flowing layout, the active one selected, then "+N" for the
// tags left out. Tapping a chip hands its tag to onTap.
class ScenarioTagChips : public QWidget
{
    Q_OBJECT
public:
    explicit ScenarioTagChips(QStringList tags = {}, std::optional<QString> activeTag = {},
                              int limit = 4, std::function<void(const QString &)> onTap = {},
                              QWidget *parent = nullptr);

    void setTags(const QStringList &tags, const std::optional<QString> &activeTag = {});
    // Tooltip of every chip, such as "Retirer cette étiquette" where a tap removes it.
    void setChipToolTip(const QString &toolTip);
    // Chips that a tap removes carry a "×".
    void setRemovable(bool removable);

    const QStringList &tags() const { return m_tags; }
    // The chips shown, in order; the chip of the active tag is checked.
    QList<QAbstractButton *> chips() const { return m_chips; }
    // "+N" while tags are left out, else hidden.
    QLabel *moreLabel() const { return m_more; }

private:
    void rebuild();

    QStringList m_tags;
    std::optional<QString> m_activeTag;
    int m_limit = 4;
    std::function<void(const QString &)> m_onTap;
    QString m_chipToolTip;
    bool m_removable = false;
    FlowLayout *m_flow = nullptr;
    QList<QAbstractButton *> m_chips;
    QLabel *m_more = nullptr;
};

} // namespace lumetra
