#pragma once
// Film export: plays a replay file in its park through the editor's camera path, frame by
// frame at a fixed step, and encodes the pictures and the mixed sound into an MP4 (or WebM).
// The result does not depend on the machine's speed. Needs a display (xvfb-run will do).
#include <iosfwd>
#include <string>

struct FilmExportOptions {
  std::string replayPath;
  std::string outPath;
  int width = 1280, height = 720;
  int fps = 30;
  bool progressLines = false;  // "progress DONE TOTAL" lines on stdout, for the game's own export
  bool inputOverlay = false;   // show the sticks and buttons of the run in the film
  bool timings = false;        // print where a film frame's time goes at the end
  std::string dataDir;
};

// "1280x720" -> width and height; false for anything else.
bool ParseFilmSize(const std::string& text, int& width, int& height);

// Returns 0 when the film is written, 1 when the export failed or was cancelled (SIGINT,
// SIGTERM or the window closed; no file is left), 2 for bad input (one line on `err`).
int RunFilmExport(const FilmExportOptions& options, std::ostream& out, std::ostream& err);
