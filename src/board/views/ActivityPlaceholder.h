#pragma once

#include "board/views/ActivityEditing.h"
#include "board/views/BoardCard.h"

namespace lumetra {

// Stands in for an activity card that is not on screen: a plain outline of the card's expected
// height, cheap to lay out. It keeps the activity's drop zone and its title for assistive tools,
// and asks for the real card as soon as it is painted or takes the keyboard focus.
class ActivityPlaceholder : public BoardCard, public ActivityEditing
{
    Q_OBJECT
public:
    ActivityPlaceholder(ScenarioBinding &binding, BoardMotion *motion, int height,
                        QWidget *parent = nullptr);

    void setKey(const CardKey<Activity> &key, const MomentAddress &moment);
    void setExpectedHeight(int height);
    // Drawn as a card's outline, or blank on a surface that paints itself.
    void setOutlined(bool outlined) { m_outlined = outlined; }
    BoardDrag dragItem() const override;
    QSize sizeHint() const override;

signals:
    // Painted: the card is on screen and should be built soon.
    void wanted();
    // Reached with the keyboard: the card is needed now, to take the focus on.
    void focused(Qt::FocusReason reason);

protected:
    QList<QPair<DropSlot, QWidget *>> zones() override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    int m_height = 0;
    bool m_outlined = true;
};

} // namespace lumetra
