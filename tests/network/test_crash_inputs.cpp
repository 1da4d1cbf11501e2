// Every image, volume and atlas file that once crashed a reader (tests/data/crashes/image,
// volume, atlas), read again in a child process under a 256 MB memory limit: each must end by
// itself, never by a signal, with the file refused or read.
#include <gtest/gtest.h>

#include "FSLBrainAtlas.h"
#include "NiftiReader.h"
#include "float_Matrix.h"
#include "taImage.h"
#include "taMisc.h"
#include "taMsgSink.h"

#include <filesystem>
#include <functional>
#include <map>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// the read in a child: its exit status, or 128 + the signal that ended it
int InChild(const std::function<void()>& read) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    taMsgCapture quiet;
    taMisc::max_alloc_mb = 256;
    read();
    ::_exit(0);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  return WIFSIGNALED(st) ? 128 + WTERMSIG(st) : WEXITSTATUS(st);
}
}  // namespace

TEST(CrashInputs, ImagesVolumesAndAtlasesEndWithoutASignal) {
  const fs::path crashes = fs::path(CALVETRA_SOURCE_DIR) / "tests" / "data" / "crashes";
  const std::map<std::string, std::function<void(const std::string&)>> readers = {
      {"image", [](const std::string& f) {
         taImage im;
         if (!im.LoadImage(f)) return;
         float_Matrix m;
         im.ImageToMatrix_grey(m);
         im.ImageToMatrix_rgb(m);
       }},
      {"volume", [](const std::string& f) {
         NiftiReader r(f);
         if (r.IsValid() && r.Data()) r.CopySlice(0, 1, std::vector<std::int16_t>(r.SliceSize(0)).data());
       }},
      {"atlas", [](const std::string& f) {
         FSLBrainAtlas a(QString::fromStdString(f));
         a.VoxelCoordinates(".*");
       }},
  };
  int replayed = 0;
  for (const auto& reader : readers) {
    // a named reference, not a structured binding: clang 14 cannot capture those in a lambda
    const std::string& kind = reader.first;
    const auto& read = reader.second;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(crashes / kind, ec)) {
      SCOPED_TRACE(e.path().string());
      EXPECT_EQ(InChild([&] { read(e.path().string()); }), 0);
      ++replayed;
    }
  }
  EXPECT_GE(replayed, 2);
}
