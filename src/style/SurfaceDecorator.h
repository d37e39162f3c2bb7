#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace lumetra {

// Paints a rounded background under a widget and a hairline inside its border over its content
// (a child kept on top), without changing the widget's layout. Owned by the widget.
class SurfaceDecorator : public QObject
{
    Q_OBJECT
public:
    enum class Shape { RoundedRect, Capsule };
    struct Look
    {
        Shape shape = Shape::RoundedRect;
        qreal radius = 0;
        // Read while painting so that they follow the palette.
        std::function<QColor(const QWidget &)> fill;
        std::function<QColor(const QWidget &)> stroke;
        qreal strokeWidth = 1;
    };

    static SurfaceDecorator *apply(QWidget *widget, Look look);
    static SurfaceDecorator *of(const QWidget *widget);

    const Look &look() const { return m_look; }
    // The corner radius drawn for a widget of that size (a capsule's is half its short side).
    qreal radiusFor(const QSizeF &size) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SurfaceDecorator(QWidget *widget, Look look);
    void paintBackground(QWidget &widget);

    Look m_look;
    QPointer<QWidget> m_overlay;
};

} // namespace lumetra
