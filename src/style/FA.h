#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <optional>

namespace lumetra {

// Draws an icon by icon name; a name missing from StudioStyle::symbols() draws a circle.
// Main thread (rendering goes through the pixmap cache).
// The icon takes the widget's foreground colour unless one is set.
class FA : public QWidget
{
    Q_OBJECT
public:
    explicit FA(const QString &name, qreal size, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    qreal size() const { return m_size; }
    void setName(const QString &name);
    void setColor(std::optional<QColor> color);
    // The colour the icon is drawn in: the one set, else the palette's foreground of its state.
    QColor drawnColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The icon name whose file is drawn for `name` ("undefined" when unknown).
    static QString resolvedName(const QString &name);
    static QString resourcePath(const QString &name);
    // Side of the square an icon of `size` points takes, matching a symbol set in that font size.
    static int side(qreal size);
    static QImage render(const QString &name, qreal size, const QColor &color,
                         qreal devicePixelRatio = 1);
    // An icon that draws in the palette's text colour of the state it is painted in.
    static QIcon icon(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_size = 12;
    std::optional<QColor> m_color;
};

} // namespace lumetra
