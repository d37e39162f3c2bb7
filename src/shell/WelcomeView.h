#pragma once

#include <QWidget>

#include <functional>

namespace lumetra {

// The start screen: brand title, tagline and the start rows, each calling its callback. The
// account row shows only when its callback is given.
class WelcomeView : public QWidget
{
    Q_OBJECT

public:
    using Callback = std::function<void()>;

    WelcomeView(Callback create, Callback models, Callback open, Callback createWithAI,
                Callback account = {}, QWidget *parent = nullptr);
};

} // namespace lumetra
