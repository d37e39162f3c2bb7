#pragma once

#include "board/BoardMotion.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QMessageBox;

namespace lumetra {

// A card of the board: the drag source of one item and the owner of the drop zones it reports.
// Its frames leave the board's table with it.
class BoardCard : public QWidget
{
    Q_OBJECT
public:
    BoardCard(BoardMotion *motion, QWidget *parent = nullptr);
    ~BoardCard() override;

    virtual BoardDrag dragItem() const = 0;
    // Whether a press on `pressed`, inside the card, may drag it: anywhere on a card, only on
    // the number of a grid row.
    virtual bool handles(const QWidget *pressed) const
    {
        Q_UNUSED(pressed);
        return true;
    }
    // Reports the frames of its zones in the coordinates of `space`.
    void registerFrames(QWidget *space);
    void clearFrames();
    // How many times the content was rebuilt from a new key.
    int rebuilds() const { return m_rebuilds; }

protected:
    // The zones this card stands for, each with the widget whose frame it is.
    virtual QList<QPair<DropSlot, QWidget *>> zones() = 0;

    QPointer<BoardMotion> m_motion;
    int m_rebuilds = 0;

private:
    DropFrameOwner m_owner;
    QList<DropSlot> m_registered;
};

// The 26-point chip of the card header: an icon or a short text on a faint rounded square.
class ChipButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ChipButton(const QString &icon, QWidget *parent = nullptr);

    QString iconName() const { return m_icon; }
    void setIconName(const QString &icon);
    // Shown instead of the icon when not empty.
    QString label() const { return m_label; }
    void setLabel(const QString &label);

    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_label;
};

// Opens the board's deletion question: "Supprimer" (object name "confirmDelete") or cancel.
// `done` learns whether it was confirmed; the dialog deletes itself afterwards.
QMessageBox *askToDelete(QWidget *parent, const QString &question, const QString &objectName,
                         std::function<void(bool confirmed)> done);

} // namespace lumetra
