#pragma once

#include <QSplitter>

namespace lumetra {

// Two views side by side, leading first, with a divider the user can drag. Takes both.
class SplitPair : public QSplitter
{
    Q_OBJECT
public:
    SplitPair(QWidget *leading, QWidget *trailing, QWidget *parent = nullptr);

    QWidget *leading() const { return widget(0); }
    QWidget *trailing() const { return widget(1); }
};

} // namespace lumetra
