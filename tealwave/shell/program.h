#pragma once
/// \file
/// Tealwave's start-up, layout and main loop.

#include "platform/platform.h"
#include "tealwave/state.h"

namespace tealwave {

/// Runs Tealwave on a platform until the program ends (ProgramEnd).
void run(platform::Platform& platform);

/// Derives every layout value from scale and screen_height.
void compute_layout(State& s);

/// Size of the canvas the layout needs: frame_right + frame_left by
/// frame_bottom + frame_left (pixels).
int canvas_width(const State& s);
int canvas_height(const State& s);

/// Draws the start screen (titles and the frame outline).
void draw_start_screen(const State& s);

/// The panel a click at a canvas position (whole pixels) chooses: the row
/// counted in steps of measure::row_pitch k from input_row_top, the column
/// in steps of column_split from 0, numbered 2 row + column + 1; none where
/// that number is not 1 to 6.
Panel panel_at(const State& s, int x, int y);

/// Waits for a press inside the frame's top-left bounds, then for the
/// release; returns the panel pressed.
Panel wait_panel_click(const State& s);

/// Runs the action of a panel (none does nothing).
void dispatch_panel(State& s, Panel panel);

} // namespace tealwave
