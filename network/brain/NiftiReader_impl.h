#pragma once
// template part of NiftiReader: the typed walk over voxel values

// NIfTI-1 datatype codes of the integer types read
namespace nifti_dt {
constexpr int kUInt8 = 2, kInt16 = 4, kInt32 = 8, kInt8 = 256, kUInt16 = 512, kUInt32 = 768;
}

template <class T, class F>
inline void NiftiReaderWalk(const void* data, std::size_t n, F& f) {
  const T* p = static_cast<const T*>(data);
  for (std::size_t i = 0; i < n; ++i) f(i, std::int64_t(p[i]));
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
