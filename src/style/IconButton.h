#pragma once

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

namespace lumetra {

// A borderless 26 x 26 button showing only an icon; its title is the tooltip and the
// accessible name. The hover backing fades in and out over 0.12 s.
class IconButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int side = 26;
    static constexpr qreal cornerRadius = 7;

    IconButton(const QString &title, const QString &icon, qreal size, std::function<void()> action,
               QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString icon() const { return m_icon; }
    qreal iconPointSize() const { return m_size; }
    void setIcon(const QString &icon);
    bool hovering() const { return m_hovering; }
    // 0 without hover, 1 with it; animated.
    qreal hoverProgress() const { return m_hoverProgress; }

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setHovering(bool hovering);

    QString m_title;
    QString m_icon;
    qreal m_size = 12;
    std::function<void()> m_action;
    bool m_hovering = false;
    qreal m_hoverProgress = 0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace lumetra
