#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace lumetra {

// Marks co-editors on the board's cards. The window provides it (the board knows nothing of
// the web service), installed on any ancestor of the board.
class CardPresence : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static void install(QWidget *ancestor, CardPresence *presence);
    // The nearest provider installed on `widget` or one of its ancestors.
    static CardPresence *find(const QWidget *widget);

    // Lays the provider's view over `card` for the moment or activity `item` once the card is
    // shown under a provider, keeps it to the card's size and above its content, and lets every
    // click through to the card.
    static void attach(QWidget *card, const QString &item, qreal cornerRadius);

    // The view over the card; null draws nothing.
    virtual QWidget *createOutline(const QString &item, qreal cornerRadius, QWidget *card) = 0;
};

} // namespace lumetra
