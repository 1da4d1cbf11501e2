#pragma once
// taSound: a sound held as PCM samples in a Qt Multimedia QAudioBuffer (by default 16-bit
// signed little-endian, interleaved by frame), loaded from and saved to sound files through
// libsndfile (WAV, AIFF, AU, FLAC, OGG ... whatever it reads), played on the default output
// device when there is one.
//
// Sample values as floats (SoundToMatrix, WriteFloatAtIdx) are in -1 .. 1: a 16-bit sample s
// is s / 32768, so -32768 is -1 and 32767 is just under 1; writing clips to the type's range.
//
// A sound file is input from anywhere: the reader checks what the file's header claims
// (rate 1 .. 768000 samples per second, 1 .. 64 channels, a frame count an int can hold)
// before anything is allocated, grows its buffer only with samples actually read (and within
// the memory limit), and refuses a file whose header disagrees with its contents (a data
// length the file does not hold) or that ends before its stated frames. Saves write aside,
// sync, then rename, so a failed save loses nothing.

#include "taNBase.h"
#include "float_Matrix.h"

#include <QAudioBuffer>

class QAudioOutput;
class QBuffer;

class taSound : public taNBase {
 public:
  static constexpr int kMaxRate = 768000;
  static constexpr int kMaxChannels = 64;

  QAudioBuffer buffer;   // the samples and their format (not saved)

  // reads a sound file; on failure reports why and leaves the sound as it was
  virtual bool LoadSound(const taString& fname);
  // writes the sound as 16-bit PCM in the format its extension names (.wav, .aif/.aiff,
  // .au/.snd, .flac)
  virtual bool SaveSound(const taString& fname);
  // plays the whole sound on the named (or the default) output device; without one it says
  // so once per session and still succeeds
  virtual bool PlaySound(const taString& device_name = "");
  bool StopSound();

  bool IsValid() const;
  int SampleRate() const;
  int ChannelCount() const;
  int FrameCount() const;
  int SampleSize() const;     // bits per sample
  float Duration() const;     // seconds

  // chan >= 0: m becomes [frames], that channel's samples; chan -1: [channels][frames], all
  // of them (frame by frame); values as above
  bool SoundToMatrix(float_Matrix* m, int chan = -1) const;
  // a silent buffer of that many frames and that format: sample_type as QAudioFormat (1
  // signed int, 2 unsigned int, 3 float), byte_order 1 little endian; 8-bit unsigned, 16- and
  // 32-bit signed and 32-bit float samples
  bool InitBuffer(int frames, int sample_rate, int channels = 1, int sample_size = 16, int sample_type = 1,
                  int byte_order = 1);
  // the writable samples of the buffer (null when there are none)
  void* SampleData();
  // writes val (clipped to -1 .. 1) as sample number idx of a buffer of that sample type and
  // size; false for a type this class does not hold
  static bool WriteFloatAtIdx(float val, void* data, int idx, int sample_type, int sample_size);
  // reads sample number idx as a float
  static float ReadFloatAtIdx(const void* data, int idx, int sample_type, int sample_size);

  TA_BASEFUNS(taSound, taNBase);
 public:
  void Copy_(const taSound& cp) {
    cp.SyncBuffer();
    buffer = cp.buffer;
  }

 protected:
  // called before the buffer is read: a derived sound that renders its samples elsewhere
  // (a synthesizer) brings the buffer up to date here
  virtual void SyncBuffer() const {}

 private:
  QAudioOutput* out_ = nullptr;   // the playback in progress (owned)
  QBuffer* play_buf_ = nullptr;
  void Initialize() {}
  void Destroy();
};
