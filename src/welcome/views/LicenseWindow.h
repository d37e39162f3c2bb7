#pragma once

#include <QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace lumetra {

class HelpCenter;

// The licence and credits window: Lumetra's licence (its full text on request) and every
// bundled third-party work with its licence. `openWindow` opens a window by identifier; the
// legal notices open in the help on `help`.
class LicenseWindow : public QWidget
{
    Q_OBJECT

public:
    LicenseWindow(HelpCenter &help, std::function<void(const QString &)> openWindow,
                  QWidget *parent = nullptr);

    bool showsFullText() const { return m_fullText; }
    void setShowsFullText(bool shown);

private:
    std::function<void(const QString &)> m_openWindow;
    bool m_fullText = false;
    QPlainTextEdit *m_licence = nullptr;
    QPushButton *m_toggle = nullptr;
};

} // namespace lumetra
