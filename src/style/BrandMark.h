#pragma once

#include <QWidget>

namespace lumetra {

// The application icon, fitted into the widget's frame with its aspect ratio kept.
class BrandMark : public QWidget
{
    Q_OBJECT
public:
    explicit BrandMark(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace lumetra
