#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace lumetra {

// The single windows of the application by identifier ("welcome", "help", "license",
// "site-account", "settings"): opening one that is open brings it to the front.
class WindowRegistry : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *()>;

    explicit WindowRegistry(QObject *parent = nullptr);

    enum class Placement { System, Centred };

    // A centred window opens in the middle of the screen that shows the active window.
    void add(const QString &id, Factory factory, Placement placement = Placement::System);
    QWidget *open(const QString &id);
    void close(const QString &id);
    // The open window of that identifier, or null.
    QWidget *window(const QString &id) const;

signals:
    void opened(const QString &id, QWidget *window);

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, Placement> m_placements;
    QHash<QString, QPointer<QWidget>> m_windows;
};

} // namespace lumetra
