#pragma once
// The passphrase that seals the settings and profile files. The environment variable
// PLANKRUNNER_DATA_PASSPHRASE overrides the build's default when it is set and not empty.
// The passphrase is never logged or shown.
#include <string>

class Passphrase {
 public:
  static std::string Get();
};
