#pragma once
// The data-file tool for players and support:
//   open FILE   prints the plain text of a sealed data file (followed by a line break)
//   seal FILE   seals standard input into FILE, replacing it atomically
// Sealing drops carriage returns and the line breaks at the end of the input, because a data
// file has none and an empty last line would stop the game's read; so an opened file edited in
// any text editor seals back to the same text. Returns 0, or 2 with one line on `err` for a
// usage error or a file that cannot be read, opened or written (nothing is written then).
// The passphrase is never printed.
#include <iosfwd>
#include <string>
#include <vector>

int RunDataCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
