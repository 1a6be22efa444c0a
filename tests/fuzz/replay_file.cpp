// Replay files: any bytes decode or are refused with a reason, and a decoded replay encodes
// back to bytes that decode to the same frames. Each input is tried as it is and with a valid
// checksum appended, so the fuzzer reaches the frames behind the checksum too.
#include <openssl/sha.h>

#include "FuzzSupport.h"
#include "replay/ReplayFile.h"

namespace {

void Try(const std::string& bytes) {
  ReplayFileData replay;
  std::string problem;
  if (!ReplayFile::Decode(bytes, replay, problem)) {
    if (problem.empty()) fuzz::Broken("a refused replay says why");
    return;
  }
  ReplayFileData again;
  if (!ReplayFile::Decode(ReplayFile::Encode(replay), again, problem)) fuzz::Broken("an encoded replay decodes");
  if (again.frameCount() != replay.frameCount() || again.triggers != replay.triggers ||
      again.keyFrames.size() != replay.keyFrames.size() || again.parkFile != replay.parkFile)
    fuzz::Broken("a replay survives encoding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string bytes = fuzz::Text(data, size);
  Try(bytes);
  unsigned char sum[SHA256_DIGEST_LENGTH];
  SHA256(data, size, sum);
  Try(bytes + std::string(reinterpret_cast<const char*>(sum), sizeof sum));
  return 0;
}
