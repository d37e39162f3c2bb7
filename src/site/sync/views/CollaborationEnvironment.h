#pragma once

#include "board/views/CardPresence.h"
#include "richtext/views/ExpandableTextEnvironment.h"
#include "richtext/views/MarkdownEditorEnvironment.h"

#include <QPointer>

#include <memory>

namespace lumetra {

class CollaborationSession;

// What a window's text fields see of its collaboration session: the field being edited goes to
// the session, and each field names who else writes in it.
class CollaborationTextEnvironment : public MarkdownEditorEnvironment
{
    Q_OBJECT
public:
    // `session` and `hooks` outlive the environment.
    CollaborationTextEnvironment(CollaborationSession &session, MarkdownEditorHooks *hooks,
                                 QObject *parent = nullptr);
    ~CollaborationTextEnvironment() override;

    QWidget *createPresence(const QString &field, QWidget *parent) override;
    FieldCollaboration *collaboration() const override;

private:
    class Editing;
    std::unique_ptr<Editing> m_editing;
    QPointer<CollaborationSession> m_session;
};

// The outline of co-editors over the board's cards.
class CollaborationCardPresence : public CardPresence
{
    Q_OBJECT
public:
    explicit CollaborationCardPresence(CollaborationSession &session, QObject *parent = nullptr);

    QWidget *createOutline(const QString &item, qreal cornerRadius, QWidget *card) override;

private:
    QPointer<CollaborationSession> m_session;
};

} // namespace lumetra
