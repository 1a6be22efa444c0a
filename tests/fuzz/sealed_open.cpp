// Opening a sealed data file: any text must give a clean result or a clean refusal.
#include "FuzzSupport.h"
#include "profile/StringCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  StringCipher::Result r = StringCipher::Decrypt(fuzz::Text(data, size), "vintu584");
  if (r.ok != r.error.empty()) fuzz::Broken("a result is either opened text or an error");
  if (!r.ok && !r.text.empty()) fuzz::Broken("a refusal carries no text");
  return 0;
}
