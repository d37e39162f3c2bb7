#pragma once

#include "board/CardKey.h"
#include "board/views/BoardCard.h"
#include "model/Scenario.h"

#include <optional>

namespace lumetra {

// Stands in for a moment card that is not on screen: an outline of the card's expected height,
// with the moment's drop zones and its title for assistive tools. It asks for the real card as
// soon as it is painted or takes the keyboard focus.
class MomentPlaceholder : public BoardCard
{
    Q_OBJECT
public:
    MomentPlaceholder(BoardMotion *motion, QWidget *parent = nullptr);

    void setKey(const CardKey<Moment> &key);
    const std::optional<CardKey<Moment>> &key() const { return m_key; }
    // A height measured in the other layout, at its width, is forgotten.
    void setHorizontal(bool horizontal);
    // The height of the card it stands in for again, kept until the card's content changes size.
    void setMeasuredHeight(int height);
    BoardDrag dragItem() const override;
    QSize sizeHint() const override;

signals:
    void wanted();
    void focused(Qt::FocusReason reason);

protected:
    QList<QPair<DropSlot, QWidget *>> zones() override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    std::optional<CardKey<Moment>> m_key;
    bool m_horizontal = false;
    int m_measured = 0;
};

} // namespace lumetra
