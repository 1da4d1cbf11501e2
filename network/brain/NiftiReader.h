#pragma once
// NiftiReader: one NIfTI-1 volume (a brain template or an atlas label volume) read through
// niftilib, with its grid size, display calibration, voxel values, index/world conversion
// through the sform and single-slice copies in the three anatomical planes.
//
// Reading decisions:
// - The reader opens the files itself and hands niftilib only the checked header: niftilib
//   never opens a file, so every file read is one the reader has resolved and checked. A name
//   without an extension is looked for as <name>.nii, .hdr, .nii.gz, .hdr.gz (the first that
//   exists); a ".hdr" header (or an ".img" name) reads its voxels from the ".img" beside it.
// - The header is read first and checked before any voxel memory is allocated: three
//   dimensions of at least 1, a voxel count below kMaxVoxels, a known integer voxel type, data
//   that fit the memory limit, and a file that holds the bytes the header needs. A gzip volume
//   is decompressed into memory that grows with the data actually found, so a short one is
//   refused without first taking what its header claims, and is read to the end of its
//   stream, whose trailer (CRC and length) zlib checks: one cut short or altered is refused
//   whatever its size. Each refusal names its reason (Refusal()).
// - Given a folder, every file the reader would open (the header and the paired ".img") must
//   lie inside it once links are followed; an atlas reads its label volume this way.
// - Voxels keep the volume's own integer type for label queries (Value, ForEachValue), so
//   label indexes above 32767 in a 16-bit unsigned or 32-bit volume are found.
// - The reader's display voxel type is signed 16 bits: Data() and CopySlice give int16.
//   Integer volumes of other types are converted when every value fits; when one does not,
//   Data() is null (with a warning) and only label queries work.
// - Floating-point, complex and colour volumes are refused with a warning naming the path.
// - Value scaling (scl_slope, scl_inter) is not applied: values are the stored numbers. Only
//   the first nx*ny*nz voxels are addressed in volumes with a time dimension.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "taString.h"
#include "taVector3f.h"
#include "taVector3i.h"

class NiftiReader {
 public:
  static constexpr std::uint64_t kMaxVoxels = std::uint64_t(1) << 30;

  explicit NiftiReader(const taString& path);
  // the same, refusing any file it would open that lies outside the folder `inside` once
  // every link is followed; without report a refusal is only kept in Refusal()
  NiftiReader(const taString& path, const taString& inside, bool report = true);
  // false (and why) when a file a volume named `path` would be read from lies outside the
  // folder `inside` once every link is followed (a missing volume is not refused here)
  static bool FilesInside(const taString& path, const taString& inside, taString* why);
  // writes a single-file NIfTI-1 volume of signed 16-bit voxels (x fastest) with 1 mm
  // voxels whose world coordinates are their indexes (an identity sform), calibrated for
  // display from 0 to the largest value; ".gz" names are compressed. The file is written aside and renamed; false with why on failure.
  static bool Write(const taString& path, int nx, int ny, int nz, const std::vector<std::int16_t>& voxels,
                    taString* why);
  virtual ~NiftiReader();
  NiftiReader(const NiftiReader&) = delete;
  NiftiReader& operator=(const NiftiReader&) = delete;

  bool IsValid() const { return image != nullptr; }
  // why the volume was refused ("" when it was read)
  const taString& Refusal() const { return refusal; }
  taVector3i Dimensions() const;
  float CalMin() const;
  float CalMax() const;
  float CalRange() const { return CalMax() - CalMin(); }
  // signed 16-bit voxels, x fastest; null when invalid or when values do not fit 16 bits
  const std::int16_t* Data() const;
  std::size_t VoxelCount() const { return n_vox; }
  int DataType() const;
  // voxel value in the volume's own integer type, flat index x + nx*(y + ny*z)
  std::int64_t Value(std::size_t flat) const;
  // calls f(flat, value) for every voxel in storage order, typed once per call
  template <class F> void ForEachValue(F&& f) const;
  // the same for the voxels whose value lies in [lo, hi] only
  template <class F> void ForEachValueInRange(std::int64_t lo, std::int64_t hi, F&& f) const;

  taVector3f IndexToWorld(const taVector3f& ijk) const;
  // the same into plain numbers (0 when invalid)
  void IndexToWorld(float i, float j, float k, float out[3]) const;
  taVector3f WorldToIndex(const taVector3f& xyz) const;
  // plane: 0 axial, 1 sagittal, 2 coronal; slice is 1-based; dest must hold SliceSize
  // voxels. Returns false (and copies nothing) for a slice out of range or no 16-bit data.
  bool CopySlice(int plane, int slice, std::int16_t* dest) const;
  std::size_t SliceSize(int plane) const;

 private:
  void* image = nullptr;             // the niftilib nifti_image, owned
  std::size_t n_vox = 0;             // nx*ny*nz
  std::vector<std::int16_t> conv;    // converted voxels when the file's type is not int16
  bool data16 = false;               // Data() is available
  taString refusal;
  const void* raw() const;
  void Read(const taString& path, const taString& inside, bool report);
};

#include "NiftiReader_impl.h"
