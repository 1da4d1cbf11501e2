#include "NiftiReader.h"

#include <fcntl.h>
#include <nifti1_io.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "taFiler.h"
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

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// the header file names looked for, in order
std::vector<std::string> HeaderCandidates(const std::string& p) {
  if (EndsWith(p, ".nii") || EndsWith(p, ".nii.gz") || EndsWith(p, ".hdr") || EndsWith(p, ".hdr.gz")) return {p};
  if (EndsWith(p, ".img")) return {p.substr(0, p.size() - 4) + ".hdr"};
  if (EndsWith(p, ".img.gz")) return {p.substr(0, p.size() - 7) + ".hdr.gz", p.substr(0, p.size() - 7) + ".hdr"};
  return {p + ".nii", p + ".hdr", p + ".nii.gz", p + ".hdr.gz"};
}

// the voxel file beside a ".hdr" header: ".img", else ".img.gz"
std::string PairedImage(const std::string& hdr) {
  const std::string base = hdr.substr(0, hdr.size() - (EndsWith(hdr, ".gz") ? 7 : 4));
  if (Exists(base + ".img") || !Exists(base + ".img.gz")) return base + ".img";
  return base + ".img.gz";
}

bool IsPair(const std::string& hdr) { return EndsWith(hdr, ".hdr") || EndsWith(hdr, ".hdr.gz"); }

// the file with every link followed, checked against the folder (empty: no folder); false
// and why when it is outside or cannot be resolved
bool Resolve(const std::string& file, const std::string& inside, std::string& real, taString& why,
             bool* outside = nullptr) {
  char* r = ::realpath(file.c_str(), nullptr);
  if (!r) {
    why = taString("cannot open ") + file + " (" + std::strerror(errno) + ")";
    return false;
  }
  real = r;
  std::free(r);
  if (inside.empty()) return true;
  char* b = ::realpath(inside.c_str(), nullptr);
  const std::string base = b ? std::string(b) : std::string();
  std::free(b);
  if (base.empty() || real.compare(0, base.size() + 1, base + "/") != 0) {
    why = taString(file) + " leads outside the folder " + inside + " (to " + real + ")";
    if (outside) *outside = true;
    return false;
  }
  return true;
}

// a regular file opened for reading (no FIFO or device to hang on), or -1 and why
int OpenRegular(const std::string& real, taString& why) {
  int fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = taString("cannot open ") + real + " (" + std::strerror(errno) + ")";
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = taString(real) + " is not a regular file";
    return -1;
  }
  return fd;
}

std::uint64_t MB(std::uint64_t b) { return (b + (1u << 20) - 1) >> 20; }

constexpr const char* kCutShort =
    "its compressed data end early: the gzip stream is cut short, without its trailer (CRC and length)";

// A volume file read as it is or, when it starts with the gzip magic, inflated with zlib's
// inflate itself: the stream counts as whole only once inflate reports its end, which it does
// after checking the trailer's CRC and length. (gzread does not say so: a stream cut in its
// trailer reads without an error whenever the data asked for end a large read.)
class VolumeSource {
 public:
  explicit VolumeSource(int fd) : fd_(fd), in_(std::size_t(1) << 16) {}
  ~VolumeSource() {
    if (zinit_) inflateEnd(&zs_);
    if (fd_ >= 0) ::close(fd_);
  }
  VolumeSource(const VolumeSource&) = delete;
  VolumeSource& operator=(const VolumeSource&) = delete;

  // false (why) when the file cannot be read at all
  bool Open(taString& why) {
    while (have_ < 2 && !eof_)
      if (!Fill()) break;
    if (!fault_.empty()) {
      why = fault_;
      return false;
    }
    gz_ = have_ >= 2 && (unsigned char)in_[0] == 0x1f && (unsigned char)in_[1] == 0x8b;
    if (gz_) {
      std::memset(&zs_, 0, sizeof zs_);
      if (inflateInit2(&zs_, 15 + 16) != Z_OK) {
        why = "not enough memory to inflate it";
        return false;
      }
      zinit_ = true;
      zs_.next_in = reinterpret_cast<Bytef*>(in_.data());
      zs_.avail_in = uInt(have_);
    }
    return true;
  }
  bool plain() const { return !gz_; }
  // what went wrong ("" while nothing did)
  const taString& fault() const { return fault_; }

  // up to n bytes; the count read (short at the end of the data, with fault() set when the
  // stream was cut short), or -1 when the stream is damaged (fault() says how)
  long long Read(char* dst, std::uint64_t n) {
    std::uint64_t got = 0;
    if (!gz_) {
      const std::uint64_t take = std::min<std::uint64_t>(n, have_ - pos_);
      std::memcpy(dst, in_.data() + pos_, std::size_t(take));
      pos_ += std::size_t(take);
      got = take;
      while (got < n && !eof_) {
        const ssize_t r = ::read(fd_, dst + got, std::size_t(std::min<std::uint64_t>(n - got, 1u << 30)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
          fault_ = taString("it could not be read (") + std::strerror(errno) + ")";
          return -1;
        }
        if (r == 0) eof_ = true;
        got += std::uint64_t(r);
      }
      return (long long)got;
    }
    while (got < n && !ended_) {
      if (zs_.avail_in == 0) {
        if (eof_ || !Fill()) {
          if (!fault_.empty()) return -1;
          fault_ = kCutShort;
          break;
        }
      }
      const uInt chunk = uInt(std::min<std::uint64_t>(n - got, 1u << 30));
      zs_.next_out = reinterpret_cast<Bytef*>(dst + got);
      zs_.avail_out = chunk;
      const int ret = inflate(&zs_, Z_NO_FLUSH);
      got += chunk - zs_.avail_out;
      if (ret == Z_STREAM_END) {
        // another gzip member may follow, as gzip allows; anything else after it is ignored
        if (!NextMember()) ended_ = true;
      } else if (ret != Z_OK && ret != Z_BUF_ERROR) {
        fault_ = taString("its compressed data is damaged (") + (zs_.msg ? zs_.msg : "a read error") + ")";
        return -1;
      }
    }
    return (long long)got;
  }

  // past n bytes of data; false at the end of the data or a fault
  bool Skip(std::uint64_t n) {
    char scratch[4096];
    while (n > 0) {
      const std::uint64_t want = std::min<std::uint64_t>(n, sizeof scratch);
      const long long r = Read(scratch, want);
      if (r <= 0) return false;
      n -= std::uint64_t(r);
    }
    return true;
  }

  // a compressed stream read on to its end after the data its header needs: "" when it ends
  // as gzip says, else why
  taString CheckToEnd() {
    if (!gz_) return taString();
    // what a NIfTI file may hold beyond its voxels (nothing, as written): more is no volume of
    // this header, and is not decompressed on and on
    constexpr std::uint64_t kMaxExtra = std::uint64_t(1) << 20;
    char scratch[4096];
    std::uint64_t extra = 0;
    while (!ended_) {
      const long long r = Read(scratch, sizeof scratch);
      if (r < 0 || !fault_.empty()) return fault_;
      extra += std::uint64_t(r);
      if (extra > kMaxExtra) return "its compressed data go on past its voxels by more than 1 MB";
    }
    return taString();
  }

 private:
  int fd_;
  std::vector<char> in_;
  std::size_t have_ = 0, pos_ = 0;   // plain: the bytes buffered and the next one
  bool gz_ = false, zinit_ = false, eof_ = false, ended_ = false;
  z_stream zs_;
  taString fault_;

  // more compressed input; false at the end of the file or on a read error (fault_ set)
  bool Fill() {
    if (eof_) return false;
    const std::size_t keep = gz_ ? zs_.avail_in : have_ - pos_;
    const char* from = gz_ ? reinterpret_cast<const char*>(zs_.next_in) : in_.data() + pos_;
    if (keep > 0 && from != in_.data()) std::memmove(in_.data(), from, keep);
    ssize_t r;
    do r = ::read(fd_, in_.data() + keep, in_.size() - keep);
    while (r < 0 && errno == EINTR);
    if (r < 0) {
      fault_ = taString("it could not be read (") + std::strerror(errno) + ")";
      return false;
    }
    if (r == 0) eof_ = true;
    if (gz_) {
      zs_.next_in = reinterpret_cast<Bytef*>(in_.data());
      zs_.avail_in = uInt(keep + std::size_t(r));
    } else {
      have_ = keep + std::size_t(r);
      pos_ = 0;
    }
    return r > 0;
  }
  // after the end of a member: true when another begins (inflate is reset for it)
  bool NextMember() {
    while (zs_.avail_in < 2 && !eof_)
      if (!Fill()) break;
    if (zs_.avail_in < 2 || zs_.next_in[0] != 0x1f || zs_.next_in[1] != 0x8b) return false;
    return inflateReset(&zs_) == Z_OK;
  }
};
}  // namespace

bool NiftiReader::Write(const taString& path, int nx, int ny, int nz, const std::vector<std::int16_t>& voxels,
                        taString* why) {
  if (nx < 1 || ny < 1 || nz < 1 || voxels.size() != std::size_t(nx) * std::size_t(ny) * std::size_t(nz)) {
    if (why) *why = "a volume of " + taString(nx) + " x " + taString(ny) + " x " + taString(nz) + " voxels needs that many values, got " +
                    taString((unsigned long long)voxels.size());
    return false;
  }
  nifti_1_header h;
  std::memset(&h, 0, sizeof h);
  h.sizeof_hdr = 348;
  h.dim[0] = 3;
  h.dim[1] = short(nx), h.dim[2] = short(ny), h.dim[3] = short(nz);
  for (int d = 4; d < 8; ++d) h.dim[d] = 1;
  if (h.dim[1] != nx || h.dim[2] != ny || h.dim[3] != nz) {
    if (why) *why = "a NIfTI-1 volume holds at most 32767 voxels along each axis";
    return false;
  }
  h.datatype = nifti_dt::kInt16;
  h.bitpix = 16;
  for (int d = 0; d < 8; ++d) h.pixdim[d] = 1.0f;
  h.vox_offset = 352.0f;
  // shown from black (0) to white (the largest value)
  const std::int16_t top = voxels.empty() ? 0 : *std::max_element(voxels.begin(), voxels.end());
  h.cal_min = 0.0f;
  h.cal_max = top > 0 ? float(top) : 0.0f;
  h.xyzt_units = NIFTI_UNITS_MM;
  h.sform_code = NIFTI_XFORM_SCANNER_ANAT;
  h.srow_x[0] = 1.0f, h.srow_y[1] = 1.0f, h.srow_z[2] = 1.0f;
  std::memcpy(h.magic, "n+1", 4);
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(4, '\0');   // no header extension
  bytes.append(reinterpret_cast<const char*>(voxels.data()), voxels.size() * sizeof(std::int16_t));
  const bool gz = EndsWith(path.str(), ".gz");
  return taFiler::WriteFileAtomic(path, bytes, gz, why);
}

NiftiReader::NiftiReader(const taString& path) { Read(path, taString(), true); }

NiftiReader::NiftiReader(const taString& path, const taString& inside, bool report) { Read(path, inside, report); }

bool NiftiReader::FilesInside(const taString& path, const taString& inside, taString* why) {
  for (const std::string& h : HeaderCandidates(path.str())) {
    if (!Exists(h)) continue;
    std::string real;
    taString w;
    bool ok = Resolve(h, inside.str(), real, w);
    if (ok && IsPair(h) && Exists(PairedImage(h))) ok = Resolve(PairedImage(h), inside.str(), real, w);
    if (!ok && why) *why = w;
    return ok;
  }
  return true;
}

void NiftiReader::Read(const taString& path, const taString& inside, bool report) {
  nifti_set_debug_level(0);  // our own warnings say what went wrong
  auto refuse = [&](const taString& why) {
    refusal = why;
    if (report) taMisc::Warning("Failed to load NIfTI file: ", path, "--", why);
  };
  // a file refused for where it leads is an error of the run, not a file that is merely bad
  auto refuse_path = [&](const taString& why) {
    refusal = why;
    if (report) taMisc::Error("Failed to load NIfTI file: ", path, "--", why);
  };
  const std::string p = path.str();
  std::string hname;
  for (const std::string& h : HeaderCandidates(p))
    if (Exists(h)) {
      hname = h;
      break;
    }
  if (hname.empty()) {
    refuse("there is no such file");
    return;
  }
  const std::string in = inside.str();
  std::string real;
  taString why;
  bool outside = false;
  if (!Resolve(hname, in, real, why, &outside)) return outside ? refuse_path(why) : refuse(why);
  int fd = OpenRegular(real, why);
  if (fd < 0) return refuse(why);
  struct stat st;
  ::fstat(fd, &st);
  VolumeSource hf(fd);
  if (!hf.Open(why)) return refuse(why);

  nifti_1_header h;
  if (hf.Read(reinterpret_cast<char*>(&h), sizeof h) != (long long)sizeof h) {
    const taString fault = hf.fault();
    return refuse(fault.nonempty() ? fault : taString("the file is shorter than a NIfTI-1 header (348 bytes)"));
  }
  // a header written on a machine of the other byte order reads 348 swapped
  bool swapped = false;
  if (h.sizeof_hdr != 348) {
    int sz = h.sizeof_hdr;
    nifti_swap_4bytes(1, &sz);
    if (sz != 348)
      return refuse("it is not a NIfTI-1 file (the header's size field is " + taString(h.sizeof_hdr) + ", not 348)");
    swapped = true;
  }
  const bool magic_single = std::memcmp(h.magic, "n+1", 4) == 0;
  const bool magic_pair = std::memcmp(h.magic, "ni1", 4) == 0;
  if (swapped) swap_nifti_header(&h, magic_single || magic_pair ? 1 : 0);
  if (!magic_single && !magic_pair && !IsPair(hname))
    return refuse("it is not a NIfTI-1 file (its header has no \"n+1\" mark)");
  if (h.dim[0] < 1 || h.dim[0] > 7)
    return refuse("its header gives " + taString(h.dim[0]) + " dimensions (1 to 7 are possible)");
  const int nx = h.dim[1], ny = h.dim[0] >= 2 ? h.dim[2] : 1, nz = h.dim[0] >= 3 ? h.dim[3] : 1;
  if (nx < 1 || ny < 1 || nz < 1)
    return refuse("its header gives a grid of " + taString(nx) + " x " + taString(ny) + " x " + taString(nz) +
                  " voxels: every size must be at least 1");
  std::uint64_t nvox = std::uint64_t(nx) * std::uint64_t(ny) * std::uint64_t(nz);
  for (int d = 4; d <= h.dim[0] && nvox <= kMaxVoxels; ++d)
    if (h.dim[d] > 1) nvox *= std::uint64_t(h.dim[d]);
  if (nvox > kMaxVoxels)
    return refuse("its header gives more voxels than a brain volume holds (" + taString(double(nvox)) + ", at most " +
                  taString((unsigned long long)kMaxVoxels) + ")");
  if (!IntegerType(h.datatype)) {
    const char* dtn = nifti_datatype_is_valid(h.datatype, 1) ? nifti_datatype_string(h.datatype) : nullptr;
    const bool wide = h.datatype == DT_INT64 || h.datatype == DT_UINT64;
    return refuse("its voxel type (" + (dtn ? taString(dtn) : "code " + taString(int(h.datatype))) + ") is " +
                  (wide ? "a 64-bit integer type, which is not supported" : "not an integer type") +
                  "; label and template volumes of 8, 16 or 32-bit integers are read");
  }
  int nbyper = 0, swapsize = 0;
  nifti_datatype_sizes(h.datatype, &nbyper, &swapsize);
  // a single file's voxels follow its 352 bytes of header and extension flag at the least
  const double off_f = h.vox_offset;
  if (!(off_f >= 0.0) || off_f > double(1u << 30))
    return refuse("its voxel data offset (" + taString(off_f) + ") is not a place in the file");
  const std::uint64_t off = std::max<std::uint64_t>(std::uint64_t(off_f), magic_single ? 352 : 0);
  const std::uint64_t data_bytes = nvox * std::uint64_t(nbyper);
  if (!taMisc::FitsInMemory(double(data_bytes)))
    return refuse("its " + taString((unsigned long long)nvox) + " voxels (" + taString((unsigned long long)MB(data_bytes)) +
                  " MB) are more than the memory limit allows");

  // the voxels: after the header in a single file, in the paired ".img" otherwise
  std::unique_ptr<VolumeSource> df;
  VolumeSource* src = &hf;
  std::string dname = real;
  struct stat dst = st;
  if (!magic_single) {
    const std::string iname = PairedImage(hname);
    if (!Resolve(iname, in, dname, why, &outside)) return outside ? refuse_path(why) : refuse(why);
    int ifd = OpenRegular(dname, why);
    if (ifd < 0) return refuse(why);
    ::fstat(ifd, &dst);
    df = std::make_unique<VolumeSource>(ifd);
    if (!df->Open(why)) return refuse(why);
    src = df.get();
  }
  const std::uint64_t at = magic_single ? sizeof h : 0;
  if (off > at && !src->Skip(off - at)) {
    if (src->fault().nonempty() && src->fault() != kCutShort) return refuse(src->fault());
    return refuse("the file ends before its voxel data");
  }
  // an uncompressed file shows its size: refused before anything is allocated for it
  const bool plain = src->plain();
  if (plain && std::uint64_t(dst.st_size) < off + data_bytes)
    return refuse("the file holds fewer bytes than its header needs (" + taString((long long)dst.st_size) + " of " +
                  taString((unsigned long long)(off + data_bytes)) + ")");
  // a compressed one grows its buffer with the data found, up to what the header needs
  std::uint64_t cap = plain ? data_bytes : std::min<std::uint64_t>(data_bytes, 1u << 20);
  char* buf = static_cast<char*>(std::malloc(std::max<std::uint64_t>(cap, 1)));
  std::uint64_t got = 0;
  while (buf) {
    const long long r = src->Read(buf + got, cap - got);
    if (r < 0) {
      std::free(buf);
      const taString fault = src->fault();
      return refuse(fault.nonempty() ? fault : taString("its compressed data is damaged"));
    }
    got += std::uint64_t(r);
    if (got < cap || cap == data_bytes) break;
    cap = std::min<std::uint64_t>(data_bytes, cap * 2);
    char* grown = static_cast<char*>(std::realloc(buf, cap));
    if (!grown) std::free(buf);
    buf = grown;
  }
  if (!buf) return refuse("not enough memory for its " + taString((unsigned long long)MB(data_bytes)) + " MB of voxels");
  if (got < data_bytes) {
    std::free(buf);
    const taString fault = plain ? taString() : src->fault();
    if (fault.nonempty()) return refuse(fault);
    return refuse(taString(plain ? "the file holds" : "its decompressed data hold") +
                  " fewer bytes than its header needs (" + taString((unsigned long long)(off + got)) + " of " +
                  taString((unsigned long long)(off + data_bytes)) + ")");
  }
  // a compressed stream is checked to its end: zlib compares its CRC and length with the
  // gzip trailer only there, so a stream cut short or altered after the voxels needed would
  // pass unseen
  if (!plain) {
    const taString bad = src->CheckToEnd();
    if (bad.nonempty()) {
      std::free(buf);
      return refuse(bad);
    }
  }
  if (swapped && swapsize > 1) nifti_swap_Nbytes(nvox, swapsize, buf);

  // niftilib builds the image description from the checked header; it opens nothing
  nifti_image* hdr = nifti_convert_nhdr2nim(h, real.c_str());
  if (!hdr || hdr->nvox != nvox || hdr->nbyper != nbyper) {
    std::free(buf);
    if (hdr) nifti_image_free(hdr);
    return refuse("its header is not consistent");
  }
  hdr->data = buf;
  const std::uint64_t n3 = std::uint64_t(nx) * std::uint64_t(ny) * std::uint64_t(nz);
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
  if (!taMisc::FitsInMemory(2.0 * double(n_vox))) {
    taMisc::Warning("NIfTI file", path, "serves label queries, but its slices cannot be shown: their 16-bit",
                    "copy would pass the memory limit");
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
