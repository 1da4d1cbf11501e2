// Sounds: buffers and their samples, sound files written and read back, refused files.
#include <gtest/gtest.h>

#include "taMsgSink.h"
#include "taSound.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks sound buffers and sound files, mostly on bytes the tests make themselves. Wav builds a
// file image in memory with Put16 and Put32, WriteFile puts it into a TempDir, and LoadSound must
// then read it or refuse it with a message that taMsgCapture picks up. After a refusal the earlier
// sound must still be there, which the tests see by its frame count. Shell runs soxi for a second
// opinion on what SaveSound wrote. A TempDir deletes its directory when it goes out of scope.
struct TempDir {
  fs::path p;
  TempDir() {
    // The process id keeps parallel runs apart, and the object's address keeps apart two TempDirs
    // alive at once in one process.
    p = fs::temp_directory_path() / ("calvetra_sound_" + std::to_string(::getpid()) + "_" +
                                     std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(p);
  }
  ~TempDir() { fs::remove_all(p); }
  std::string operator/(const std::string& f) const { return (p / f).string(); }
};

// Appends the low byte first, as RIFF wants whatever the host's byte order: 16000 is 0x3E80 and
// becomes 80 3E 00 00.
void Put32(std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s += (char)((v >> (8 * i)) & 0xff); }
void Put16(std::string& s, uint16_t v) { s += (char)(v & 0xff); s += (char)(v >> 8); }

// a 16-bit PCM WAV; data_len < 0 states the true length, cut drops bytes off the end
std::string Wav(int rate, int ch, int frames, long long data_len = -1, size_t cut = 0) {
  std::string d;
  // The values climb in steps of 37 and wrap within -1000 .. 999. The cast through int16_t keeps
  // the two's complement bits of the negative ones.
  for (int i = 0; i < frames * ch; ++i) Put16(d, (uint16_t)(int16_t)((i * 37) % 2000 - 1000));
  const uint32_t dl = data_len < 0 ? (uint32_t)d.size() : (uint32_t)data_len;
  std::string s = "RIFF";
  // The RIFF size counts what follows it: 36 bytes of header plus the data. A false data_len goes
  // into this field and the data length alike, so the two agree with each other but not with the
  // bytes.
  Put32(s, 36 + dl);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, (uint16_t)ch);
  Put32(s, (uint32_t)rate);
  Put32(s, (uint32_t)(rate * ch * 2));
  Put16(s, (uint16_t)(ch * 2));
  Put16(s, 16);
  s += "data";
  Put32(s, dl);
  s += d;
  // The lengths are already written, so the header now promises more than the file holds: 800
  // stereo frames are 3200 data bytes, and a cut of 1000 leaves 2200.
  if (cut) s.resize(s.size() - cut);
  return s;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), (std::streamsize)bytes.size());
}

// Gives back what cmd prints on standard output, empty if popen fails or nothing is printed; the
// exit status is not looked at.
std::string Shell(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char b[256];
    while (fgets(b, sizeof b, p)) out += b;
    pclose(p);
  }
  return out;
}

}  // namespace

TEST(Sound, BufferSamplesAndMatrices) {
  taSound s;
  EXPECT_FALSE(s.IsValid());
  ASSERT_TRUE(s.InitBuffer(4, 16000, 2));
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(s.SampleRate(), 16000);
  EXPECT_EQ(s.ChannelCount(), 2);
  EXPECT_EQ(s.FrameCount(), 4);
  EXPECT_EQ(s.SampleSize(), 16);
  // frame-interleaved: sample i of channel c is at 2 i + c; 2 clips to 32767
  const float vals[8] = {-1, 0.5f, 0.25f, -0.25f, 2, 0, 1.0f / 32768, -3};
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(taSound::WriteFloatAtIdx(vals[i], s.SampleData(), i, 1, 16));
  EXPECT_EQ(static_cast<int16_t*>(s.SampleData())[4], 32767);
  float_Matrix all, right;
  ASSERT_TRUE(s.SoundToMatrix(&all, -1));
  ASSERT_EQ(all.dims(), 2);
  EXPECT_EQ(all.dim(0), 2);
  EXPECT_EQ(all.dim(1), 4);
  // Samples are read back divided by 32768, so the clipped 2 returns as 32767 / 32768, while -3
  // clips to exactly -1.
  const float want[8] = {-1, 0.5f, 0.25f, -0.25f, 32767.0f / 32768, 0, 1.0f / 32768, -1};
  // Channels are the first dimension, so the matrix's flat order is the buffer's interleaved
  // order.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(all.el[i], want[i]) << i;
  ASSERT_TRUE(s.SoundToMatrix(&right, 1));
  ASSERT_EQ(right.dims(), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(right.el[i], want[2 * i + 1]) << i;

  // other sample types write and read back their own way
  uint8_t u8[1];
  float f32[1];
  ASSERT_TRUE(taSound::WriteFloatAtIdx(-1, u8, 0, 2, 8));
  EXPECT_EQ(u8[0], 0);
  ASSERT_TRUE(taSound::WriteFloatAtIdx(0.75f, f32, 0, 3, 32));
  EXPECT_EQ(taSound::ReadFloatAtIdx(f32, 0, 3, 32), 0.75f);
  EXPECT_FALSE(taSound::WriteFloatAtIdx(0, u8, 0, 1, 8));

  struct Bad {
    int frames, rate, ch, size, type, order;
    const char* says;
  } bad[] = {{-1, 16000, 1, 16, 1, 1, "frames must be 0 or more"},
             {10, 0, 1, 16, 1, 1, "sample rate 0 is outside 1 .. 768000"},
             {10, 16000, 0, 16, 1, 1, "channels 0 is outside 1 .. 64"},
             {10, 16000, 1, 24, 1, 1, "bits is not held"},
             {10, 16000, 1, 16, 1, 0, "only little-endian"}};
  // Each row spoils one argument and keeps the others valid, so the message can only come from
  // that one.
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.says);
    taMsgCapture cap;
    EXPECT_FALSE(s.InitBuffer(b.frames, b.rate, b.ch, b.size, b.type, b.order));
    EXPECT_TRUE(cap.Contains(b.says)) << cap.Last();
    EXPECT_EQ(s.FrameCount(), 4);   // the sound stays as it was
  }
  taMsgCapture cap;
  EXPECT_FALSE(s.SoundToMatrix(&right, 2));
  EXPECT_TRUE(cap.Contains("channel 2 is not one of the 2 channels"));
}

TEST(Sound, FilesWrittenAreReadBackUnchangedAndBySox) {
  TempDir dir;
  taSound s;
  ASSERT_TRUE(s.InitBuffer(2205, 44100, 2));
  for (int i = 0; i < 2205; ++i) {
    // The channels differ in amplitude and frequency, so swapped or mixed channels would show as
    // differing samples.
    taSound::WriteFloatAtIdx(0.8f * std::sin(0.05f * i), s.SampleData(), 2 * i, 1, 16);
    taSound::WriteFloatAtIdx(-0.3f * std::cos(0.011f * i), s.SampleData(), 2 * i + 1, 1, 16);
  }
  const std::vector<int16_t> orig(static_cast<int16_t*>(s.SampleData()),
                                  static_cast<int16_t*>(s.SampleData()) + 2 * 2205);
  const bool have_sox = !Shell("command -v soxi").empty();
  for (const char* ext : {"wav", "aiff", "au", "flac"}) {
    SCOPED_TRACE(ext);
    const std::string f = dir / (std::string("tone.") + ext);
    ASSERT_TRUE(s.SaveSound(f));
    EXPECT_FALSE(fs::exists(f + ".saving"));
    taSound r;
    ASSERT_TRUE(r.LoadSound(f));
    EXPECT_EQ(r.SampleRate(), 44100);
    EXPECT_EQ(r.ChannelCount(), 2);
    ASSERT_EQ(r.FrameCount(), 2205);
    const int16_t* got = static_cast<int16_t*>(r.SampleData());
    int diff = 0;
    // Counts the differing samples, so a bad file gives one failure with a number instead of up to
    // 4410.
    for (size_t i = 0; i < orig.size(); ++i) diff += got[i] != orig[i];
    EXPECT_EQ(diff, 0);
    if (have_sox) {
      EXPECT_EQ(Shell("soxi -r '" + f + "'"), "44100\n");
      EXPECT_EQ(Shell("soxi -c '" + f + "'"), "2\n");
      EXPECT_EQ(Shell("soxi -b '" + f + "'"), "16\n");
      EXPECT_EQ(Shell("soxi -s '" + f + "'"), "2205\n");
    }
  }
  EXPECT_TRUE(have_sox) << "sox is not installed (scripts/install-deps.sh installs it)";
  // a failed save names the problem and leaves nothing behind
  taMsgCapture cap;
  EXPECT_FALSE(s.SaveSound(dir / "tone.mp9"));
  EXPECT_TRUE(cap.Contains("use the extension .wav, .aiff, .au or .flac"));
  EXPECT_FALSE(s.SaveSound(dir / "no/such/dir/tone.wav"));
  EXPECT_TRUE(cap.Contains("cannot write"));
}

TEST(Sound, BadFilesAreRefusedWithAMessage) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"truncated.wav", Wav(16000, 2, 800, -1, 1000), "is truncated or its header does not match its contents"},
      {"lying.wav", Wav(16000, 1, 100, 1000000000), "is truncated or its header does not match its contents"},
      {"zero_channels.wav", Wav(16000, 0, 0), "cannot read sound file"},
      {"fast.wav", Wav(10000000, 1, 100), "has a sample rate of 10000000 -- expected 1 .. 768000"},
      {"many_channels.wav", Wav(16000, 100, 2), "has 100 channels -- expected 1 .. 64"},
      {"garbage.wav", std::string(300, 'x'), "cannot read sound file"},
      {"empty.wav", std::string(), "cannot read sound file"},
  };
  taSound s;
  // None of the files below has 3 frames, so a count of 3 afterwards can only be the sound made
  // here.
  ASSERT_TRUE(s.InitBuffer(3, 8000, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string f = dir / c.name;
    WriteFile(f, c.bytes);
    taMsgCapture cap;
    EXPECT_FALSE(s.LoadSound(f));
    EXPECT_TRUE(cap.Contains(c.says)) << cap.Last();
    EXPECT_EQ(s.FrameCount(), 3);   // the previous sound stays
  }
  taMsgCapture cap;
  EXPECT_FALSE(s.LoadSound(dir / "missing.wav"));
  EXPECT_TRUE(cap.Contains("cannot read sound file"));
  // an honest file of the same kind reads
  WriteFile(dir / "good.wav", Wav(16000, 2, 800));
  EXPECT_TRUE(s.LoadSound(dir / "good.wav"));
  EXPECT_EQ(s.FrameCount(), 800);
}

TEST(Sound, PlayingWithoutADeviceSucceedsAndSaysSoOnce) {
  taSound s;
  ASSERT_TRUE(s.InitBuffer(100, 16000, 1));
  taMsgCapture cap;
  EXPECT_TRUE(s.PlaySound());
  EXPECT_TRUE(s.PlaySound());
  // The capture spans both calls, so a single warning means the second one stayed quiet.
  EXPECT_EQ(cap.warnings(), 1);
  EXPECT_TRUE(cap.Contains("the sound could not be played"));
  taSound none;
  EXPECT_FALSE(none.PlaySound());
}

TEST(Sound, InputsThatOnceCrashedAreRefusedOrRead) {
  const fs::path d = fs::path(CALVETRA_SOURCE_DIR) / "tests/data/crashes/sound";
  if (!fs::exists(d)) return;
  for (const auto& e : fs::directory_iterator(d)) {
    SCOPED_TRACE(e.path().string());
    taSound s;
    taMsgCapture cap;
    // Reading and refusing are both accepted, but a refusal has to report at least one error.
    if (!s.LoadSound(e.path().string())) {
      EXPECT_GT(cap.errors(), 0);
    }
  }
}
