#pragma once

#include "editor/ReadOnlyReason.h"

#include <QWidget>

namespace lumetra {

// The full-width notice above a read-only window's content. It draws its icon and text itself
// so that assistive technology reads it as one element.
class ReadOnlyBanner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int horizontalPadding = 28;
    static constexpr int verticalPadding = 9;
    static constexpr qreal iconSize = 13;
    static constexpr int iconSpacing = 8;
    static constexpr qreal backgroundOpacity = 0.08;

    explicit ReadOnlyBanner(QWidget *parent = nullptr);

    // The whole sentence for that reason, in the current language.
    static QString text(ReadOnlyReason reason = ReadOnlyReason::Shared);
    ReadOnlyReason reason() const { return m_reason; }
    void setReason(ReadOnlyReason reason);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect textRect(int width) const;

    ReadOnlyReason m_reason = ReadOnlyReason::Shared;
};

} // namespace lumetra
