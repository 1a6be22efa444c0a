#pragma once
// Tests that open a window run the game under a virtual display of their own
// (tests/tools/with-display.sh), so tests started together never share or fight over one.
#include <cstdlib>
#include <string>

inline bool HaveXvfb() { return std::system("command -v Xvfb > /dev/null 2>&1") == 0; }

// True when a window can be opened: Xvfb is installed, or there is a display.
inline bool CanOpenWindow() {
  const char* display = std::getenv("DISPLAY");
  return HaveXvfb() || (display && *display);
}

// The command prefix that runs what follows under a new virtual display of the given screen
// size, or nothing (the display there is) where Xvfb is missing.
inline std::string OnVirtualDisplay(const std::string& screen = "1280x720x24") {
  if (!HaveXvfb()) return "";
  return std::string("'") + PLANKRUNNER_WITH_DISPLAY + "' --screen " + screen + " ";
}
