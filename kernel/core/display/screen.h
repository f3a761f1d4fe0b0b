// The shell's screen: the splash, the console log and the line being typed.
#pragma once

extern bool gSplashVisible;

// Start-up state: text mode, fresh surfaces in the theme's colour, the splash above an empty log.
// Draws nothing yet.
void display_initialize();

// Brings the screen up to date. It repaints only what changed, so it is cheap enough to follow every line.
void render_ui();

// Forgets what the screen shows, after something else has drawn on it.
void display_invalidate();

// The cursor shows for half a second and hides for half a second.
bool cursor_blink_on();
