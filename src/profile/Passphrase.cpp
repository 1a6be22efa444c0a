#include "profile/Passphrase.h"

#include <cstdlib>

#ifndef PLANKRUNNER_DATA_PASSPHRASE_DEFAULT
#error "PLANKRUNNER_DATA_PASSPHRASE_DEFAULT must be defined by the build"
#endif

std::string Passphrase::Get() {
  // An empty variable is treated as unset: sealing with an empty passphrase is never intended.
  const char* fromEnvironment = std::getenv("PLANKRUNNER_DATA_PASSPHRASE");
  if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  return PLANKRUNNER_DATA_PASSPHRASE_DEFAULT;
}
