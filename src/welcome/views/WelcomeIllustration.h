#pragma once

#include <QWidget>

namespace lumetra {

// The start screen's drawing: a small board of moments and activity cards in the learning-type
// colours above a timeline, drawn from the design tokens so that it follows light and dark.
class WelcomeIllustration : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeIllustration(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {380, 460}; }
    QSize minimumSizeHint() const override { return {240, 300}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace lumetra
