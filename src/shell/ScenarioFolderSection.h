#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace lumetra {

// The settings section of the save folder: the folder (or "Non choisi"), a button that shows
// it in the file manager, and the button that chooses or changes it.
class ScenarioFolderSection : public QWidget
{
    Q_OBJECT

public:
    explicit ScenarioFolderSection(QWidget *parent = nullptr);

    QPushButton *showButton() const { return m_show; }
    QPushButton *chooseButton() const { return m_choose; }
    // Reads the stored folder again.
    void refresh();

    // The stored path with the home folder written as "~".
    static QString displayPath(const QString &path);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_shown;
    QLabel *m_path = nullptr;
    QPushButton *m_show = nullptr;
    QPushButton *m_choose = nullptr;
};

} // namespace lumetra
