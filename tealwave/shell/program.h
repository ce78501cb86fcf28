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
void draw_start_screen(State& s);

/// Waits for a press inside the frame's top-left bounds, then for the release;
/// sets mouse_x, mouse_y, mouse_k and panel_choice.
void wait_panel_click(State& s);

/// Runs the action of panel_choice (1 to 6; other values do nothing).
void dispatch_panel(State& s);

} // namespace tealwave
