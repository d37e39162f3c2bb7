#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace lumetra {

// A rounded backing behind whatever it holds. The fill is asked at each paint, so that it
// follows the appearance.
class Backing : public QWidget
{
public:
    Backing(std::function<QColor()> fill, qreal radius, bool capsule = false,
            QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> m_fill;
    qreal m_radius = 0;
    bool m_capsule = false;
};

} // namespace lumetra
