#pragma once

#include <QWidget>

namespace lumetra {

// The square badge of a learning type: its white icon on its colour.
class TypeBadge : public QWidget
{
    Q_OBJECT
public:
    TypeBadge(const QString &type, qreal size, QWidget *parent = nullptr);

    QString type() const { return m_type; }
    void setType(const QString &type);
    qreal iconPointSize() const { return m_size * 0.46; }
    qreal cornerRadius() const { return m_size * 0.28; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_type;
    qreal m_size = 24;
};

} // namespace lumetra
