// Sound files: whatever libsndfile is handed (WAV, AIFF, AU, FLAC ...), read through
// taSound::LoadSound, which checks the header's claims before it allocates.
#include "FuzzEnv.h"
#include "taSound.h"

#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  // libsndfile reads files; one per process, rewritten for every input
  static const std::string path = "/tmp/fuzz_sound_" + std::to_string(::getpid()) + ".snd";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  taSound s;
  if (s.LoadSound(path.c_str())) {
    float_Matrix m;
    s.SoundToMatrix(&m, -1);
    s.SoundToMatrix(&m, s.ChannelCount() - 1);
  }
  return 0;
}
