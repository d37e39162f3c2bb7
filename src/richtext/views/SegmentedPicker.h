#pragma once

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

namespace lumetra {

// A row of exclusive segments, one chosen; its accessible name is the picker's hidden label.
class SegmentedPicker : public QWidget
{
    Q_OBJECT
public:
    explicit SegmentedPicker(QWidget *parent = nullptr, bool small = false);

    // `icon` is an icon name; empty shows the title alone.
    void addSegment(const QString &title, const QString &icon = {});
    QButtonGroup *group() const { return m_group; }
    int current() const;
    void setCurrent(int index);

signals:
    // Chosen by the user.
    void selected(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyLook();

    QButtonGroup *m_group = nullptr;
    QHBoxLayout *m_row = nullptr;
    bool m_small = false;
    bool m_styling = false;
};

} // namespace lumetra
