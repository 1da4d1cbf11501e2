#include "NiftiReader.h"

#include <nifti1_io.h>
#include <sys/stat.h>

#include <cstring>
#include <limits>

#include "taMisc.h"

namespace {
bool IntegerType(int dt) {
  switch (dt) {
    case nifti_dt::kUInt8: case nifti_dt::kInt8: case nifti_dt::kInt16:
    case nifti_dt::kUInt16: case nifti_dt::kInt32: case nifti_dt::kUInt32: return true;
    default: return false;
  }
}
bool EndsWith(const std::string& s, const char* suf) {
  std::size_t n = std::strlen(suf);
  return s.size() >= n && s.compare(s.size() - n, n, suf) == 0;
}
}  // namespace

namespace {
inline nifti_image* Nim(void* p) { return static_cast<nifti_image*>(p); }
}  // namespace

NiftiReader::NiftiReader(const taString& path) {
  nifti_set_debug_level(0);  // our own warnings say what went wrong
  const std::string p = path.str();
  nifti_image* hdr = nifti_image_read(p.c_str(), 0);
  if (!hdr) {
    taMisc::Warning("Failed to load NIfTI file: ", path);
    return;
  }
  auto refuse = [&](const taString& why) {
    taMisc::Warning("Failed to load NIfTI file: ", path, "--", why);
    nifti_image_free(hdr);
  };
  if (hdr->nx < 1 || hdr->ny < 1 || hdr->nz < 1) {
    refuse("its header gives a grid of " + taString(hdr->nx) + " x " + taString(hdr->ny) + " x " +
           taString(hdr->nz) + " voxels");
    return;
  }
  const std::uint64_t n3 = std::uint64_t(hdr->nx) * std::uint64_t(hdr->ny) * std::uint64_t(hdr->nz);
  if (n3 > kMaxVoxels || std::uint64_t(hdr->nvox) > kMaxVoxels || std::uint64_t(hdr->nvox) < n3) {
    refuse("its header gives more voxels than a brain volume holds (" + taString(double(n3)) + ")");
    return;
  }
  if (!IntegerType(hdr->datatype)) {
    refuse(taString("its voxel type (") + nifti_datatype_string(hdr->datatype) +
           ") is not an integer type; label and template volumes of 8, 16 or 32-bit integers are read");
    return;
  }
  if (hdr->nbyper * 8 == 0) {
    refuse("its voxel size is 0 bytes");
    return;
  }
  const std::uint64_t need = std::uint64_t(hdr->iname_offset) + std::uint64_t(hdr->nvox) * std::uint64_t(hdr->nbyper);
  const std::string iname = hdr->iname ? hdr->iname : "";
  if (!EndsWith(iname, ".gz")) {
    struct stat st;
    if (::stat(iname.c_str(), &st) != 0 || std::uint64_t(st.st_size) < need) {
      refuse("the file holds fewer bytes than its header's " + taString(double(need)));
      return;
    }
  }
  if (nifti_image_load(hdr) != 0 || !hdr->data) {
    refuse("its voxel data could not be read (the file is shorter than its header says)");
    return;
  }
  image = hdr;
  n_vox = std::size_t(n3);
  if (hdr->datatype == nifti_dt::kInt16) {
    data16 = true;
    return;
  }
  bool fits = true;
  ForEachValue([&](std::size_t, std::int64_t v) {
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max()) fits = false;
  });
  if (!fits) {
    taMisc::Warning("NIfTI file", path, "has voxel values beyond 16 bits: it serves label queries,",
                    "but its slices cannot be shown");
    return;
  }
  conv.resize(n_vox);
  ForEachValue([&](std::size_t i, std::int64_t v) { conv[i] = std::int16_t(v); });
  data16 = true;
}

NiftiReader::~NiftiReader() {
  if (image) nifti_image_free(Nim(image));
}

taVector3i NiftiReader::Dimensions() const {
  if (!image) return taVector3i(0, 0, 0);
  return taVector3i(Nim(image)->nx, Nim(image)->ny, Nim(image)->nz);
}
float NiftiReader::CalMin() const { return image ? Nim(image)->cal_min : 0.0f; }
float NiftiReader::CalMax() const { return image ? Nim(image)->cal_max : 0.0f; }
int NiftiReader::DataType() const { return image ? Nim(image)->datatype : 0; }
const void* NiftiReader::raw() const { return image ? Nim(image)->data : nullptr; }

const std::int16_t* NiftiReader::Data() const {
  if (!image || !data16) return nullptr;
  if (Nim(image)->datatype == nifti_dt::kInt16) return static_cast<const std::int16_t*>(Nim(image)->data);
  return conv.data();
}

std::int64_t NiftiReader::Value(std::size_t flat) const {
  if (!image || flat >= n_vox) return 0;
  const void* d = Nim(image)->data;
  switch (Nim(image)->datatype) {
    case nifti_dt::kUInt8: return static_cast<const std::uint8_t*>(d)[flat];
    case nifti_dt::kInt8: return static_cast<const std::int8_t*>(d)[flat];
    case nifti_dt::kInt16: return static_cast<const std::int16_t*>(d)[flat];
    case nifti_dt::kUInt16: return static_cast<const std::uint16_t*>(d)[flat];
    case nifti_dt::kInt32: return static_cast<const std::int32_t*>(d)[flat];
    case nifti_dt::kUInt32: return static_cast<const std::uint32_t*>(d)[flat];
    default: return 0;
  }
}

taVector3f NiftiReader::IndexToWorld(const taVector3f& v) const {
  float w[3];
  IndexToWorld(v.x, v.y, v.z, w);
  return taVector3f(w[0], w[1], w[2]);
}

void NiftiReader::IndexToWorld(float i, float j, float k, float out[3]) const {
  if (!image) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  const auto& S = Nim(image)->sto_xyz.m;
  for (int r = 0; r < 3; ++r) out[r] = S[r][0] * i + S[r][1] * j + S[r][2] * k + S[r][3];
}

// the transpose of the 3x3 part: exact for the orthonormal (axis-aligned 1 mm) volumes used
taVector3f NiftiReader::WorldToIndex(const taVector3f& w) const {
  if (!image) return taVector3f(0.0f, 0.0f, 0.0f);
  const auto& S = Nim(image)->sto_xyz.m;
  const float dx = w.x - S[0][3], dy = w.y - S[1][3], dz = w.z - S[2][3];
  return taVector3f(S[0][0] * dx + S[1][0] * dy + S[2][0] * dz,
                    S[0][1] * dx + S[1][1] * dy + S[2][1] * dz,
                    S[0][2] * dx + S[1][2] * dy + S[2][2] * dz);
}

std::size_t NiftiReader::SliceSize(int plane) const {
  if (!image) return 0;
  const std::size_t nx = Nim(image)->nx, ny = Nim(image)->ny, nz = Nim(image)->nz;
  if (plane == 0) return nx * ny;
  if (plane == 2) return nx * nz;
  return ny * nz;
}

bool NiftiReader::CopySlice(int plane, int slice, std::int16_t* dest) const {
  const std::int16_t* d = Data();
  if (!d || !dest) return false;
  const std::size_t nx = Nim(image)->nx, ny = Nim(image)->ny, nz = Nim(image)->nz;
  const std::size_t limit = plane == 0 ? nz : plane == 2 ? ny : nx;
  if (slice < 1 || std::size_t(slice) > limit) return false;
  const std::size_t s = std::size_t(slice - 1);
  if (plane == 0) {
    std::memcpy(dest, d + s * nx * ny, nx * ny * sizeof(std::int16_t));
  } else if (plane == 2) {
    for (std::size_t z = 0; z < nz; ++z)
      std::memcpy(dest + z * nx, d + s * nx + z * nx * ny, nx * sizeof(std::int16_t));
  } else {
    for (std::size_t z = 0; z < nz; ++z)
      for (std::size_t y = 0; y < ny; ++y) dest[z * ny + y] = d[s + nx * (y + ny * z)];
  }
  return true;
}
