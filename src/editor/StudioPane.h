#pragma once

#include <QString>

#include <optional>

namespace lumetra {

// The panes of an editor window, in sidebar order.
enum class StudioPane { Board, Settings, Analysis, Chronology, Assistant };

inline constexpr StudioPane allStudioPanes[] = {StudioPane::Board, StudioPane::Settings,
                                                StudioPane::Analysis, StudioPane::Chronology,
                                                StudioPane::Assistant};

} // namespace lumetra
