// Scripted input lines: any text parses or is refused with a message, and a parsed script
// answers for every frame.
#include "FuzzSupport.h"
#include "app/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  std::string error;
  std::optional<ScriptedInput> script = ScriptedInput::Parse(fuzz::Text(data, size), error);
  if (!script) {
    if (error.empty()) fuzz::Broken("a refused script says why");
    return 0;
  }
  if (script->totalFrames() < 0) fuzz::Broken("a script has no negative length");
  const long last = script->totalFrames();
  for (long frame : {0L, last / 2, last - 1, last, last + 1})
    if (script->StepForFrame(frame).frames < 0) fuzz::Broken("a step has no negative length");
  return 0;
}
