/*
 * Connects a window's text fields and board cards to its collaboration session. Fields read and
 * report the field being edited through one adapter, while presence widgets are created on request
 * for a field or a card. The session is held by QPointer throughout, so once it is gone reads give
 * nothing, reports are dropped and no widget is made.
 */
#include "site/sync/views/CollaborationEnvironment.h"

#include "site/sync/CollaborationSession.h"
#include "site/sync/views/PresenceViews.h"

namespace lumetra {

class CollaborationTextEnvironment::Editing : public FieldCollaboration
{
public:
    explicit Editing(CollaborationSession &session)
        : m_session(&session)
    {
    }
    std::optional<QString> editingField() const override
    {
        return m_session ? m_session->editingField() : std::nullopt;
    }
    void setEditingField(const std::optional<QString> &field) override
    {
        if (m_session)
            m_session->setEditingField(field);
    }

private:
    QPointer<CollaborationSession> m_session;
};

CollaborationTextEnvironment::CollaborationTextEnvironment(CollaborationSession &session,
                                                           MarkdownEditorHooks *hooks,
                                                           QObject *parent)
    : MarkdownEditorEnvironment(hooks, parent)
    , m_editing(std::make_unique<Editing>(session))
    , m_session(&session)
{
}

// Defined here because the header only declares Editing, and unique_ptr needs the complete class
// to delete it.
CollaborationTextEnvironment::~CollaborationTextEnvironment() = default;

QWidget *CollaborationTextEnvironment::createPresence(const QString &field, QWidget *parent)
{
    return m_session ? new FieldPresence(m_session, field, parent) : nullptr;
}

// The environment keeps ownership: the pointer is never null and is good only as long as the
// environment lives.
FieldCollaboration *CollaborationTextEnvironment::collaboration() const { return m_editing.get(); }

CollaborationCardPresence::CollaborationCardPresence(CollaborationSession &session, QObject *parent)
    : CardPresence(parent)
    , m_session(&session)
{
}

QWidget *CollaborationCardPresence::createOutline(const QString &item, qreal cornerRadius,
                                                  QWidget *card)
{
    return m_session ? new PresenceOutline(m_session, item, cornerRadius, card) : nullptr;
}

} // namespace lumetra
