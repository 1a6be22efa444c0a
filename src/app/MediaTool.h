#pragma once
// plankrunner media: makes the main menu's park pictures and clips into the data folder's
// cache now (the game otherwise makes them when the menu first needs them) and lists them.
// With a display the parks are photographed on the GPU, else drawn in software.
#include <iosfwd>
#include <string>

struct MediaOptions {
  std::string dataDir;   // as --data-dir of the game
  std::string parkFile;  // as --park of the game
};

// Returns 0, or 2 with one line on `err` when the parks cannot be used.
int RunMediaTool(const MediaOptions& options, std::ostream& out, std::ostream& err);
