#pragma once

#include <QAbstractButton>
#include <QColor>

namespace lumetra {

// A round 28 x 28 button showing one icon on a filled circle; the circle is its hit shape.
class CircleButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int side = 28;

    CircleButton(const QString &icon, qreal iconSize, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    void setIcon(const QString &icon);
    void setColors(const QColor &fill, const QColor &iconColor);
    QColor fill() const { return m_fill; }

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_icon;
    qreal m_iconSize = 12;
    QColor m_fill;
    QColor m_iconColor;
};

} // namespace lumetra
