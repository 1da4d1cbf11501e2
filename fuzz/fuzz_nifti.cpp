// NIfTI volumes through NiftiReader, plain and gzipped: the first byte chooses whether the
// rest is read as it is (".nii", also as a ".nii.gz" name, where zlib takes plain data as it
// is) or gzip-compressed first (".nii.gz"), so that the mutations reach the header and the
// voxels behind the decompression as well as the compressed stream itself.
#include "FuzzEnv.h"
#include "NiftiReader.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv::Init();
  if (size < 1) return 0;
  static const std::string base = "/tmp/fuzz_nifti_" + std::to_string(::getpid());
  const int mode = data[0] % 3;
  ++data;
  --size;
  const std::string path = base + (mode == 0 ? ".nii" : ".nii.gz");
  if (mode == 2) {
    gzFile gz = gzopen(path.c_str(), "wb1");
    if (!gz) return 0;
    if (size) gzwrite(gz, data, unsigned(size));
    gzclose(gz);
  } else if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  NiftiReader r(path);
  if (!r.IsValid()) return 0;
  // every voxel through each way of reading them
  long long sum = 0;
  r.ForEachValue([&](std::size_t, std::int64_t v) { sum += v; });
  r.ForEachValueInRange(1, 3, [&](std::size_t i, std::int64_t v) { sum += v + (long long)i; });
  sum += r.Value(r.VoxelCount() - 1);
  for (int plane = 0; plane < 3; ++plane) {
    std::vector<std::int16_t> slice(r.SliceSize(plane));
    r.CopySlice(plane, 1, slice.data());
  }
  float w[3];
  r.IndexToWorld(1, 1, 1, w);
  asm volatile("" : : "r"(sum));   // the walks are kept: their sum is used
  return 0;
}
