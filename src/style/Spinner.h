#pragma once

#include <QWidget>

class QTimer;

namespace lumetra {

// A small turning arc that shows work in progress; turns only while visible.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int side = 14, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_side = 14;
    int m_angle = 0;
    QTimer *m_timer = nullptr;
};

} // namespace lumetra
