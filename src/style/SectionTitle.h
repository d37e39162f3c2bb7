#pragma once

#include <QLabel>

namespace lumetra {

// A section heading, the text shown as given.
class SectionTitle : public QLabel
{
    Q_OBJECT
public:
    explicit SectionTitle(const QString &text, QWidget *parent = nullptr);
};

} // namespace lumetra
