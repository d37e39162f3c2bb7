#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace lumetra {

// Keeps what a tall card repaints to what changed on screen. Its overlays (the outline drawn
// over its content, the co-editors' marks) cover the whole card: raising one, as each widget
// added to the card would, or resizing one repaints all of the card that is visible. The
// widgets added go beneath the overlays instead, and a change of height repaints the band
// where the bottom edge was and is, beside and beneath it in the parent for the shadow.
class CardRepaints : public QObject
{
public:
    // Installed after the card's decorations, so that it sees their events first. It does
    // nothing until made active.
    static CardRepaints *install(QWidget *card, int cornerRadius);
    void setActive(bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CardRepaints(QWidget *card, int cornerRadius);
    // The lowest overlay in the card's stacking order, or null.
    QWidget *lowestOverlay() const;
    void keepStatic(const QSize &before = {});

    QWidget *m_card;
    int m_radius;
    bool m_active = false;
};

} // namespace lumetra
