/*
 * Keeps a sound as interleaved PCM samples in a QAudioBuffer and moves it between sound files,
 * float matrices and an output device. LoadSound decodes files to 16-bit samples through
 * libsndfile, and InitBuffer makes silence in one of the held sample forms; ReadFloatAtIdx and
 * WriteFloatAtIdx translate those forms to and from floats. The queries go through IsValid, which
 * calls SyncBuffer first, so a method has to pass IsValid before it uses the buffer directly.
 * Playback works from its own copy of the samples, held along with the output object until
 * Destroy.
 */
#include "taSound.h"
#include "taFiler.h"
#include "taMisc.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <filesystem>
#include <unistd.h>

TA_TYPE_REG(taSound, taNBase, "a sound: PCM samples in an audio buffer, loaded from and saved to sound files",
            "CAT_Sound") {
  reg.Method(&taSound::LoadSound, "LoadSound", "BUTTON FILE_DIALOG_LOAD",
             "load a sound file (WAV, AIFF, AU, FLAC, OGG ...); false with a message when it cannot be read",
             {"fname"});
  reg.Method(&taSound::SaveSound, "SaveSound", "BUTTON FILE_DIALOG_SAVE",
             "save the sound as 16-bit PCM in the format named by the file's extension (.wav, .aiff, .au, .flac)",
             {"fname"});
  reg.Method(&taSound::PlaySound, "PlaySound", "BUTTON",
             "play the sound on the named output device, or the default one when the name is empty",
             {"device_name"}, {"\"\""});
  reg.Method(&taSound::StopSound, "StopSound", "BUTTON", "stop a sound that is playing");
  reg.Method(&taSound::IsValid, "IsValid", "", "whether the sound holds a usable buffer");
  reg.Method(&taSound::SampleRate, "SampleRate", "", "samples per second");
  reg.Method(&taSound::ChannelCount, "ChannelCount", "", "number of channels");
  reg.Method(&taSound::FrameCount, "FrameCount", "", "number of sample frames (one sample of each channel)");
  reg.Method(&taSound::SampleSize, "SampleSize", "", "bits per sample");
  reg.Method(&taSound::Duration, "Duration", "", "length in seconds");
  reg.Method(&taSound::SoundToMatrix, "SoundToMatrix", "",
             "copy the samples (-1 .. 1) into a matrix: [frames] of channel chan, or [channels][frames] for chan -1",
             {"m", "chan"}, {"", "-1"});
  reg.Method(&taSound::InitBuffer, "InitBuffer", "",
             "make a silent buffer of that many frames: sample_type 1 signed int, 2 unsigned int, 3 float; "
             "byte_order 1 little endian",
             {"frames", "sample_rate", "channels", "sample_size", "sample_type", "byte_order"},
             {"", "", "1", "16", "1", "1"});
}

namespace {

// The one list of sample forms the class handles. InitBuffer and both converters rely on it, and
// the last branch of each converter takes whatever remains as 8-bit unsigned, so a new form needs
// a branch in both as well.
bool FormatHeld(int type, int size) {
  return (type == QAudioFormat::SignedInt && (size == 16 || size == 32)) ||
         (type == QAudioFormat::UnSignedInt && size == 8) || (type == QAudioFormat::Float && size == 32);
}

// InitBuffer also starts from this format and then replaces the sample size and type.
QAudioFormat Pcm16(int rate, int channels) {
  QAudioFormat f;
  f.setSampleRate(rate);
  f.setChannelCount(channels);
  f.setSampleSize(16);
  f.setSampleType(QAudioFormat::SignedInt);
  f.setByteOrder(QAudioFormat::LittleEndian);
  f.setCodec("audio/pcm");
  return f;
}

// libsndfile corrects a header that disagrees with the file and notes it in its log as
// "... (should be ...)": the line says what was wrong
taString HeaderMismatch(SNDFILE* f) {
  char log[4096];
  std::memset(log, 0, sizeof log);
  // Passing one byte less than the zeroed array leaves a terminator in place for the string
  // searches that follow.
  sf_command(f, SFC_GET_LOG_INFO, log, sizeof log - 1);
  const char* p = std::strstr(log, "should be");
  if (!p) return taString();
  // Widens the match to its whole log line, back to the previous newline and on to the next one.
  const char* b = p;
  while (b > log && b[-1] != '\n') --b;
  const char* e = std::strchr(p, '\n');
  std::string line(b, e ? (size_t)(e - b) : std::strlen(b));
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line.empty() ? taString("header") : taString(line.c_str());
}

}  // namespace

void taSound::Destroy() {
  if (out_) {
    // The output reads from play_buf_, so it is stopped and deleted before the buffer goes.
    // Clearing both pointers allows repeated calls, which PlaySound relies on.
    out_->stop();
    delete out_;
    out_ = nullptr;
  }
  delete play_buf_;
  play_buf_ = nullptr;
}

bool taSound::IsValid() const {
  SyncBuffer();
  return buffer.isValid() && buffer.format().isValid();
}
// These queries answer 0 for an invalid sound, so callers can use them without testing IsValid
// first.
int taSound::SampleRate() const { return IsValid() ? buffer.format().sampleRate() : 0; }
int taSound::ChannelCount() const { return IsValid() ? buffer.format().channelCount() : 0; }
int taSound::FrameCount() const { return IsValid() ? buffer.frameCount() : 0; }
int taSound::SampleSize() const { return IsValid() ? buffer.format().sampleSize() : 0; }
float taSound::Duration() const {
  // 22050 frames at 44100 samples per second give 0.5.
  return IsValid() && SampleRate() > 0 ? (float)FrameCount() / (float)SampleRate() : 0.0f;
}

void* taSound::SampleData() { return IsValid() ? buffer.data() : nullptr; }   // IsValid syncs

bool taSound::WriteFloatAtIdx(float val, void* data, int idx, int sample_type, int sample_size) {
  if (!data || idx < 0 || !FormatHeld(sample_type, sample_size)) return false;
  // NaN becomes silence, and other values are limited to -1 .. 1 so that the integer conversions
  // below stay in range.
  const float v = std::isnan(val) ? 0.0f : std::min(1.0f, std::max(-1.0f, val));
  if (sample_type == QAudioFormat::Float) {
    static_cast<float*>(data)[idx] = v;
  } else if (sample_size == 16) {
    // Scaling by 32768 makes -1 the lowest value, -32768, and 0.5 exactly 16384; +1 would be
    // 32768, one too many for the type, so it is cut to 32767.
    static_cast<int16_t*>(data)[idx] = (int16_t)std::lrint(std::min(32767.0f, v * 32768.0f));
  } else if (sample_size == 32) {
    // Worked out in double, because a float cannot represent 2147483647 and would round it up past
    // the int32_t range.
    static_cast<int32_t*>(data)[idx] = (int32_t)std::llrint(std::min(2147483647.0, (double)v * 2147483648.0));
  } else {
    // Unsigned samples are centred on 128: -1 gives 0, 0 gives 128, and +1 is cut from 256 to 255.
    static_cast<uint8_t*>(data)[idx] = (uint8_t)std::lrint(std::min(255.0f, v * 128.0f + 128.0f));
  }
  return true;
}

float taSound::ReadFloatAtIdx(const void* data, int idx, int sample_type, int sample_size) {
  // An unsupported form, a null pointer or a negative index reads as silence. The upper bound is
  // not known here, so the caller must keep idx within the data.
  if (!data || idx < 0 || !FormatHeld(sample_type, sample_size)) return 0.0f;
  // Float samples are returned as stored, without limiting them to -1 .. 1.
  if (sample_type == QAudioFormat::Float) return static_cast<const float*>(data)[idx];
  if (sample_size == 16) return (float)static_cast<const int16_t*>(data)[idx] * (1.0f / 32768.0f);
  // Scaled in double, so rounding to float happens once, at the end.
  if (sample_size == 32) return (float)((double)static_cast<const int32_t*>(data)[idx] * (1.0 / 2147483648.0));
  return ((float)static_cast<const uint8_t*>(data)[idx] - 128.0f) * (1.0f / 128.0f);
}

bool taSound::InitBuffer(int frames, int sample_rate, int channels, int sample_size, int sample_type,
                         int byte_order) {
  if (TestError(frames < 0, "InitBuffer", "frames must be 0 or more, not", taString(frames))) return false;
  if (TestError(sample_rate < 1 || sample_rate > kMaxRate, "InitBuffer", "sample rate", taString(sample_rate),
                "is outside 1 ..", taString(kMaxRate)))
    return false;
  if (TestError(channels < 1 || channels > kMaxChannels, "InitBuffer", "channels", taString(channels),
                "is outside 1 ..", taString(kMaxChannels)))
    return false;
  if (TestError(!FormatHeld(sample_type, sample_size), "InitBuffer", "sample type", taString(sample_type),
                "of", taString(sample_size),
                "bits is not held: use 8-bit unsigned, 16- or 32-bit signed, or 32-bit float samples"))
    return false;
  if (TestError(byte_order != QAudioFormat::LittleEndian, "InitBuffer",
                "only little-endian samples are held (byte_order 1)"))
    return false;
  // Computed in double because the int product could overflow before being tested; QByteArray
  // takes its size as an int, hence the INT_MAX limit below.
  const double bytes = (double)frames * channels * (sample_size / 8);
  if (TestError(bytes > (double)INT_MAX || !taMisc::FitsInMemory(bytes), "InitBuffer", "a buffer of",
                taString(frames), "frames of", taString(channels), "channels does not fit in memory"))
    return false;
  QAudioFormat f = Pcm16(sample_rate, channels);
  f.setSampleSize(sample_size);
  f.setSampleType((QAudioFormat::SampleType)sample_type);
  // Silence is the midpoint 0x80 for unsigned samples; for signed and float samples it is all zero
  // bytes.
  QByteArray data((int)bytes, sample_type == QAudioFormat::UnSignedInt ? (char)0x80 : (char)0);
  buffer = QAudioBuffer(data, f);
  return true;
}

bool taSound::SoundToMatrix(float_Matrix* m, int chan) const {
  if (TestError(!m, "SoundToMatrix", "no matrix given")) return false;
  if (TestError(!IsValid(), "SoundToMatrix", "the sound holds no samples")) return false;
  const int nc = ChannelCount(), nf = FrameCount();
  if (TestError(chan < -1 || chan >= nc, "SoundToMatrix", "channel", taString(chan), "is not one of the",
                taString(nc), "channels (or -1 for all)"))
    return false;
  const QAudioFormat f = buffer.format();
  const int type = f.sampleType(), size = f.sampleSize();
  const void* d = buffer.constData();
  // Samples are interleaved by frame, which matches a [channels][frames] matrix with the channel
  // running fastest, so all channels copy straight across in order.
  if (chan < 0) {
    if (!m->SetGeom(2, nc, nf)) return false;
    // A direct loop for the form LoadSound produces; it gives the same values as ReadFloatAtIdx
    // without choosing the form again for each sample.
    if (type == QAudioFormat::SignedInt && size == 16) {
      const int16_t* s = static_cast<const int16_t*>(d);
      for (int i = 0; i < nc * nf; ++i) m->el[i] = (float)s[i] * (1.0f / 32768.0f);
    } else {
      for (int i = 0; i < nc * nf; ++i) m->el[i] = ReadFloatAtIdx(d, i, type, size);
    }
  } else {
    if (!m->SetGeom(1, nf)) return false;
    // Steps over the other channels: with 2 channels, frame 3 of channel 1 is at index 3 * 2 + 1 =
    // 7.
    for (int i = 0; i < nf; ++i) m->el[i] = ReadFloatAtIdx(d, i * nc + chan, type, size);
  }
  return true;
}

bool taSound::LoadSound(const taString& fname) {
  if (TestError(fname.empty(), "LoadSound", "no file name given")) return false;
  std::error_code ec;
  // Reports a missing file with the system's own message, and supplies the size that later bounds
  // the reservation.
  const auto fsize = std::filesystem::file_size(std::filesystem::path(fname.chars()), ec);
  if (TestError((bool)ec, "LoadSound", "cannot read sound file", fname, "--", taString(ec.message().c_str())))
    return false;
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* f = sf_open(fname.chars(), SFM_READ, &info);
  if (TestError(!f, "LoadSound", "cannot read sound file", fname, "--", taString(sf_strerror(nullptr))))
    return false;
  // Closes the file on every return from here on, the failed checks included.
  struct Closer {
    SNDFILE* f;
    ~Closer() { sf_close(f); }
  } closer{f};
  if (TestError(info.samplerate < 1 || info.samplerate > kMaxRate, "LoadSound", "sound file", fname,
                "has a sample rate of", taString(info.samplerate), "-- expected 1 ..", taString(kMaxRate)))
    return false;
  if (TestError(info.channels < 1 || info.channels > kMaxChannels, "LoadSound", "sound file", fname, "has",
                taString(info.channels), "channels -- expected 1 ..", taString(kMaxChannels)))
    return false;
  // Each sample takes 2 bytes and the byte count must fit an int, so stereo allows 2147483647 / 4
  // = 536870911 frames.
  const long long max_frames = INT_MAX / (2LL * info.channels);
  if (TestError(info.frames < 0 || info.frames > max_frames, "LoadSound", "sound file", fname, "claims",
                taString((long long)info.frames), "frames -- at most", taString(max_frames), "are held"))
    return false;
  // libsndfile carries on with corrected values when a header is wrong, so its log has to be
  // asked; without this a truncated file could load as a shorter sound.
  const taString mismatch = HeaderMismatch(f);
  if (TestError(!mismatch.empty(), "LoadSound", "sound file", fname,
                "is truncated or its header does not match its contents:", mismatch))
    return false;
  if (TestError(!taMisc::FitsInMemory((double)info.frames * info.channels * 2.0), "LoadSound", "sound file",
                fname, "is too large for memory"))
    return false;
  // floating-point files are scaled into the 16-bit range rather than clipped
  sf_command(f, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
  const int nc = info.channels;
  const long long want = info.frames;
  QByteArray data;
  // reserve no more than the file itself could hold uncompressed; grow with what is read
  const long long guess = std::min<long long>(want, (long long)fsize / std::max(1, nc));
  // Assumes at least one byte per sample in the file: a mono file of 1000 bytes that claims a
  // million frames reserves 2000 bytes. A compressed file may need more, and append grows the
  // array then.
  data.reserve((int)std::min<long long>(guess * nc * 2, INT_MAX));
  std::vector<int16_t> chunk((size_t)4096 * nc);
  long long got = 0;
  while (got < want) {
    // Counts frames, not samples, which is why chunk has room for 4096 * nc values. A result of 0
    // or less ends the loop, and the check after it decides whether enough arrived.
    const sf_count_t n = sf_readf_short(f, chunk.data(), std::min<long long>(4096, want - got));
    if (n <= 0) break;
    data.append(reinterpret_cast<const char*>(chunk.data()), (int)(n * nc * 2));
    got += n;
  }
  if (TestError(got < want, "LoadSound", "sound file", fname, "ends after", taString(got),
                "of the", taString(want), "frames its header states"))
    return false;
  // The buffer is replaced only here, after all checks, so a failed load keeps the previous sound.
  buffer = QAudioBuffer(data, Pcm16(info.samplerate, nc));
  return true;
}

namespace {
// a sound file formed in memory through libsndfile's virtual I/O
struct MemFile {
  std::string data;
  // May stand past the end of data after a seek: read then returns 0 bytes, and write extends the
  // data up to it.
  sf_count_t pos = 0;
  // Remembers that memory ran out inside a callback, so SaveSound can check for it once the file
  // is closed.
  bool failed = false;
  // p is the user pointer given to sf_open_virtual, so that call must pass a MemFile.
  static MemFile& of(void* p) { return *static_cast<MemFile*>(p); }
  static sf_count_t len(void* p) { return (sf_count_t)of(p).data.size(); }
  static sf_count_t seek(sf_count_t off, int whence, void* p) {
    MemFile& m = of(p);
    // The offset counts from the current position, the end or the start; a target before the start
    // is refused and the position stays as it was.
    const sf_count_t base = whence == SEEK_CUR ? m.pos : whence == SEEK_END ? (sf_count_t)m.data.size() : 0;
    if (base + off < 0) return -1;
    m.pos = base + off;
    return m.pos;
  }
  static sf_count_t read(void* ptr, sf_count_t n, void* p) {
    MemFile& m = of(p);
    const sf_count_t size = (sf_count_t)m.data.size();
    const sf_count_t k = m.pos >= size ? 0 : std::min(n, size - m.pos);
    if (k > 0) std::memcpy(ptr, m.data.data() + m.pos, (size_t)k);
    m.pos += k;
    return k;
  }
  static sf_count_t write(const void* ptr, sf_count_t n, void* p) {
    MemFile& m = of(p);
    // The callback is called from C code, which an exception must not pass through, so a failed
    // allocation becomes a write of 0 bytes.
    try {
      // Grows only when the write runs past the end. Rewriting 44 header bytes at position 0 of
      // 1000 leaves the size at 1000.
      if ((size_t)(m.pos + n) > m.data.size()) m.data.resize((size_t)(m.pos + n));
    } catch (const std::bad_alloc&) {
      m.failed = true;
      return 0;
    }
    std::memcpy(m.data.data() + m.pos, ptr, (size_t)n);
    m.pos += n;
    return n;
  }
  static sf_count_t tell(void* p) { return of(p).pos; }
  // The initialisers must follow the member order of SF_VIRTUAL_IO: length, seek, read, write,
  // tell.
  static inline SF_VIRTUAL_IO io{&MemFile::len, &MemFile::seek, &MemFile::read, &MemFile::write, &MemFile::tell};
};
}  // namespace

bool taSound::SaveSound(const taString& fname) {
  if (TestError(fname.empty(), "SaveSound", "no file name given")) return false;
  if (TestError(!IsValid(), "SaveSound", "the sound holds no samples")) return false;
  std::string ext;
  {
    const std::string fn = fname.chars();
    const size_t dot = fn.find_last_of('.'), slash = fn.find_last_of('/');
    // A dot counts only after the last slash, so "takes.v2/one" has no extension.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = fn.substr(dot + 1);
    // The cast matters because tolower is undefined for negative char values, which non-ASCII
    // bytes can be.
    for (char& c : ext) c = (char)std::tolower((unsigned char)c);
  }
  int major = 0;
  if (ext == "wav") major = SF_FORMAT_WAV;
  else if (ext == "aif" || ext == "aiff") major = SF_FORMAT_AIFF;
  else if (ext == "au" || ext == "snd") major = SF_FORMAT_AU;
  else if (ext == "flac") major = SF_FORMAT_FLAC;
  if (TestError(major == 0, "SaveSound", "cannot tell the sound file type of", fname,
                "-- use the extension .wav, .aiff, .au or .flac"))
    return false;
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  info.samplerate = SampleRate();
  info.channels = ChannelCount();
  info.format = major | SF_FORMAT_PCM_16;
  // Asks libsndfile whether the chosen file type takes this rate, channel count and 16-bit coding
  // before anything is formed.
  if (TestError(!sf_format_check(&info), "SaveSound", "this sound cannot be written as", taString(ext))) return false;
  // formed in memory (its header is written last, over its start), then written as every
  // other file is: to a fresh temporary file of a unique name, made exclusively, renamed over
  // the target -- never through a name another user could have planted a link at
  MemFile mem;
  SNDFILE* f = sf_open_virtual(&MemFile::io, SFM_WRITE, &info, &mem);
  if (!f) {
    TestError(true, "SaveSound", "cannot write", fname, "--", taString(sf_strerror(nullptr)));
    return false;
  }
  const int nc = ChannelCount(), nf = FrameCount();
  const QAudioFormat fm = buffer.format();
  sf_count_t wrote = 0;
  if (fm.sampleType() == QAudioFormat::SignedInt && fm.sampleSize() == 16) {
    wrote = sf_writef_short(f, static_cast<const int16_t*>(buffer.constData()), nf);
  } else {
    // Other sample forms go through float into a 16-bit copy, so 32-bit sounds lose precision in
    // the file.
    std::vector<int16_t> s((size_t)nf * nc);
    for (size_t i = 0; i < s.size(); ++i)
      WriteFloatAtIdx(ReadFloatAtIdx(buffer.constData(), (int)i, fm.sampleType(), fm.sampleSize()), s.data(),
                      (int)i, QAudioFormat::SignedInt, 16);
    wrote = sf_writef_short(f, s.data(), nf);
  }
  // Closing completes the header in mem.data, so it has to happen before the data is written out,
  // and its error counts as a failed save.
  const int close_err = sf_close(f);
  // Any one of these signs means the bytes in memory are incomplete, and the target has not been
  // touched yet.
  if (wrote != nf || close_err != 0 || mem.failed) {
    TestError(true, "SaveSound", "forming", fname, "failed -- not enough memory; the previous file is kept");
    return false;
  }
  taString err;
  if (!taFiler::WriteFileAtomic(fname, mem.data, false, &err)) {
    TestError(true, "SaveSound", err);
    return false;
  }
  return true;
}

// Only halts the output; its objects stay until Destroy. With nothing playing this still succeeds.
bool taSound::StopSound() {
  if (out_) out_->stop();
  return true;
}

bool taSound::PlaySound(const taString& device_name) {
  if (TestError(!IsValid(), "PlaySound", "the sound holds no samples")) return false;
  // Shared by all sounds in the process. exchange returns the old value, so exactly one caller
  // gives the warning, even when several threads arrive together.
  static std::atomic<bool> said{false};
  // Returns true, so having no usable device counts as a warning and not as a failure; a true
  // result therefore does not prove that anything was played.
  auto no_device = [&](const char* why) {
    if (!said.exchange(true))
      taMisc::Warning("PlaySound: the sound could not be played --", why, "(said once per session)");
    return true;
  };
  // audio devices need a running Qt application (its plugins and event loop)
  if (!QCoreApplication::instance()) return no_device("no audio system in this run");
  QAudioDeviceInfo dev = QAudioDeviceInfo::defaultOutputDevice();
  if (!device_name.empty()) {
    bool found = false;
    for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
      if (d.deviceName() == QString::fromUtf8(device_name.chars())) {
        dev = d;
        found = true;
      }
    if (!found) return no_device("no output device of that name");
  }
  if (dev.isNull()) return no_device("no sound output device");
  if (!dev.isFormatSupported(buffer.format())) return no_device("the device does not take this sample format");
  // Earlier playback of this object ends only now; the returns above leave it running.
  Destroy();
  play_buf_ = new QBuffer();
  // QBuffer copies the bytes here, so loading or initialising another sound does not pull samples
  // away from the output.
  play_buf_->setData(static_cast<const char*>(buffer.constData()), buffer.byteCount());
  play_buf_->open(QIODevice::ReadOnly);
  out_ = new QAudioOutput(dev, buffer.format());
  // start returns at once and the output keeps pulling from play_buf_, so both objects must stay
  // alive after this method ends.
  out_->start(play_buf_);
  return true;
}
