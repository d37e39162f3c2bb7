#pragma once

#include "site/account/SiteRecords.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QLabel;

namespace lumetra {

class CollaborationSession;

// A co-editor's initial on a disc of their colour.
class ParticipantAvatar : public QWidget
{
    Q_OBJECT
public:
    ParticipantAvatar(const SiteParticipant &participant, int size, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }
    // Paints the avatar with its top-left corner at `origin`.
    static void paint(QPainter &painter, const SiteParticipant &participant, QPointF origin,
                      int size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SiteParticipant m_participant;
    int m_size;
};

// Drawn over a card: an outline in the colour of the co-editors working on its moment or
// activity, and their name tags at its top trailing corner. Nothing without a session.
class PresenceOutline : public QWidget
{
    Q_OBJECT
public:
    PresenceOutline(CollaborationSession *session, const QString &item, qreal cornerRadius,
                    QWidget *parent = nullptr);

    QList<SiteParticipant> others() const;
    // The moment or activity of the card.
    const QString &item() const { return m_item; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<CollaborationSession> m_session;
    QString m_item;
    qreal m_radius;
};

// Beside a text field: who else writes in it ("Ana écrit…").
class FieldPresence : public QWidget
{
    Q_OBJECT
public:
    FieldPresence(CollaborationSession *session, const QString &field, QWidget *parent = nullptr);

    QString text() const;

private:
    void refresh();

    QPointer<CollaborationSession> m_session;
    QString m_field;
    QWidget *m_dot = nullptr;
    QLabel *m_label = nullptr;
};

// In the expanded editor: the others editing the same text, and how their edits meet.
class CollaborationFieldBanner : public QWidget
{
    Q_OBJECT
public:
    CollaborationFieldBanner(CollaborationSession *session, const QString &field,
                             QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<CollaborationSession> m_session;
    QString m_field;
    QWidget *m_avatars = nullptr;
    QLabel *m_label = nullptr;
};

// The toolbar's share button: the first three co-editors' avatars and the count of the others,
// or "Partager"; its tooltip says what each one does.
class CollaborationToolbarButton : public QToolButton
{
    Q_OBJECT
public:
    static constexpr int avatarSize = 22;
    static constexpr int shownPeople = 3;

    CollaborationToolbarButton(CollaborationSession &session, QWidget *parent = nullptr);

    // "+2" beyond three people; empty otherwise.
    QString countText() const;
    int shownAvatars() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<CollaborationSession> m_session;
};

} // namespace lumetra
