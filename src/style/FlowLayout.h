#pragma once

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace lumetra {

// Wraps its items into left-aligned rows, items of a row aligned by their tops; one gap between
// neighbours and between rows.
class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    struct Cache
    {
        std::optional<qreal> width;
        QSizeF size;
        QList<QPointF> positions;
        QList<QSizeF> sizes;
        bool valid = false;
        bool operator==(const Cache &) const = default;
    };
    // Measures child `index` for a width proposal (none = its ideal size).
    using Measure = std::function<QSizeF(qsizetype index, std::optional<qreal> width)>;

    explicit FlowLayout(qreal spacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    // The row filling; reuses `cache` when it was made for this width and child count.
    static Cache compute(std::optional<qreal> width, qsizetype count, const Measure &measure,
                         qreal spacing, const Cache &cache);

    void setFlowSpacing(qreal spacing);
    int spacing() const override { return int(m_spacing); }
    void setSpacing(int spacing) override { setFlowSpacing(spacing); }
    const Cache &cache() const { return m_cache; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    const Cache &run(std::optional<qreal> width) const;
    QSizeF measureItem(qsizetype index, std::optional<qreal> width) const;

    qreal m_spacing = 8;
    QList<QLayoutItem *> m_items;
    mutable Cache m_cache;
};

} // namespace lumetra
