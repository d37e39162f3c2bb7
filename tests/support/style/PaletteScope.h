#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>

namespace lumetra::test {

// Puts the application's palette back as it was when the scope began, even when an assertion ends
// the test early, so that no test draws with the appearance another one chose.
class PaletteScope
{
public:
    PaletteScope() = default;
    ~PaletteScope() { QApplication::setPalette(m_saved); }
    PaletteScope(const PaletteScope &) = delete;
    PaletteScope &operator=(const PaletteScope &) = delete;

private:
    QPalette m_saved = QGuiApplication::palette();
};

} // namespace lumetra::test
