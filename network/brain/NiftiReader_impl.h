#pragma once
// template part of NiftiReader: the typed walk over voxel values

#include <algorithm>
#include <limits>
#include <type_traits>

// NIfTI-1 datatype codes of the integer types read
namespace nifti_dt {
constexpr int kUInt8 = 2, kInt16 = 4, kInt32 = 8, kInt8 = 256, kUInt16 = 512, kUInt32 = 768;
}

template <class T, class F>
inline void NiftiReaderWalk(const void* data, std::size_t n, F& f) {
  const T* p = static_cast<const T*>(data);
  for (std::size_t i = 0; i < n; ++i) f(i, std::int64_t(p[i]));
}

// values in [lo, hi] only, tested in blocks of 64 in the voxel's own width (x - lo modulo
// 2^bits <= hi - lo), so blocks without a hit cost a few vector instructions
template <class T, class F>
inline void NiftiReaderWalkRange(const void* data, std::size_t n, std::int64_t lo, std::int64_t hi, F& f) {
  using U = std::make_unsigned_t<T>;
  const std::int64_t tmin = std::int64_t(std::numeric_limits<T>::min());
  const std::int64_t tmax = std::int64_t(std::numeric_limits<T>::max());
  if (hi < tmin || lo > tmax || lo > hi) return;
  lo = std::max(lo, tmin);
  hi = std::min(hi, tmax);
  const T* p = static_cast<const T*>(data);
  const U ulo = U(T(lo)), span = U(std::uint64_t(hi - lo));
  constexpr std::size_t kBlock = 64;
  std::size_t b = 0;
  for (; b + kBlock <= n; b += kBlock) {
    U any = 0;   // a lane mask, so the test vectorises
    for (std::size_t j = 0; j < kBlock; ++j) any |= U(0) - U(U(U(p[b + j]) - ulo) <= span);
    if (!any) continue;
    for (std::size_t j = 0; j < kBlock; ++j)
      if (U(U(p[b + j]) - ulo) <= span) f(b + j, std::int64_t(p[b + j]));
  }
  for (; b < n; ++b)
    if (U(U(p[b]) - ulo) <= span) f(b, std::int64_t(p[b]));
}

template <class F>
void NiftiReader::ForEachValueInRange(std::int64_t lo, std::int64_t hi, F&& f) const {
  if (!image) return;
  const void* d = raw();
  switch (DataType()) {
    case nifti_dt::kUInt8: NiftiReaderWalkRange<std::uint8_t>(d, n_vox, lo, hi, f); break;
    case nifti_dt::kInt8: NiftiReaderWalkRange<std::int8_t>(d, n_vox, lo, hi, f); break;
    case nifti_dt::kInt16: NiftiReaderWalkRange<std::int16_t>(d, n_vox, lo, hi, f); break;
    case nifti_dt::kUInt16: NiftiReaderWalkRange<std::uint16_t>(d, n_vox, lo, hi, f); break;
    case nifti_dt::kInt32: NiftiReaderWalkRange<std::int32_t>(d, n_vox, lo, hi, f); break;
    case nifti_dt::kUInt32: NiftiReaderWalkRange<std::uint32_t>(d, n_vox, lo, hi, f); break;
    default: break;
  }
}

template <class F>
void NiftiReader::ForEachValue(F&& f) const {
  if (!image) return;
  const void* d = raw();
  switch (DataType()) {
    case nifti_dt::kUInt8: NiftiReaderWalk<std::uint8_t>(d, n_vox, f); break;
    case nifti_dt::kInt8: NiftiReaderWalk<std::int8_t>(d, n_vox, f); break;
    case nifti_dt::kInt16: NiftiReaderWalk<std::int16_t>(d, n_vox, f); break;
    case nifti_dt::kUInt16: NiftiReaderWalk<std::uint16_t>(d, n_vox, f); break;
    case nifti_dt::kInt32: NiftiReaderWalk<std::int32_t>(d, n_vox, f); break;
    case nifti_dt::kUInt32: NiftiReaderWalk<std::uint32_t>(d, n_vox, f); break;
    default: break;
  }
}
