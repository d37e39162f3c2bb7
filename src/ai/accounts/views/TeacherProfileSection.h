#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace lumetra {

class AISettingsStore;

// The teacher's own teaching context, saved on every keystroke; the assistant adds it to its
// requests.
class TeacherProfileSection : public QWidget
{
    Q_OBJECT
public:
    explicit TeacherProfileSection(AISettingsStore &settings, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }

private:
    AISettingsStore &m_settings;
    QPlainTextEdit *m_editor = nullptr;
};

} // namespace lumetra
