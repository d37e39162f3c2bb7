#pragma once

#include <QObject>
#include <QString>

namespace lumetra {

// The composer's text, shared by one panel's suggestions and text view. Writing `text` notifies
// nobody; the text view reloads only when `revision` moves. Main-thread object.
class AssistantDraft : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QString &text() const { return m_text; }
    bool hasText() const { return m_hasText; }
    int revision() const { return m_revision; }
    int focusRequest() const { return m_focusRequest; }

    // From outside the text view: the text view reloads it.
    void replace(const QString &text, bool focus);
    // From the text view itself: no reload.
    void syncFromEditor(const QString &text);
    void requestFocus();

    // At least one character that is neither a blank nor a line break.
    static bool containsVisibleText(const QString &text);

signals:
    void hasTextChanged(bool hasText);
    void revisionChanged(int revision);
    void focusRequested(int focusRequest);

private:
    void setText(const QString &text);

    QString m_text;
    bool m_hasText = false;
    int m_revision = 0;
    int m_focusRequest = 0;
};

} // namespace lumetra
