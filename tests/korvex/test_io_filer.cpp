// Files: gzip through zlib, writing aside and renaming, failed saves.

#include <gtest/gtest.h>

#include "taFiler.h"
#include "taFBase.h"
#include "taMisc.h"
#include "taMsgSink.h"
#include "taParallelGzip.h"

#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class IoTDoc : public taFBase {
 public:
  taString text;
  int n;
  TA_SIMPLE_BASEFUNS(IoTDoc, taFBase);
 private:
  void Initialize() { n = 0; }
  void Destroy() {}
};
TA_TYPE_REG(IoTDoc, taFBase, "test document", "") {
  reg.Member(&IoTDoc::text, "text", "", "");
  reg.Member(&IoTDoc::n, "n", "", "");
}

namespace {

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/io_filer_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  taString file(const char* nm) const { return taString(path + "/" + nm); }
  int entries() const {
    int n = 0;
    DIR* d = opendir(path.c_str());
    while (dirent* e = readdir(d)) if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
  }
};

std::string raw_bytes(const taString& fname) {
  std::ifstream f(fname.chars(), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace

TEST(IoFiler, SaveAndLoadPlainAndGzip) {
  TempDir td;
  for (const char* nm : {"doc.dump", "doc.dump.gz"}) {
    SCOPED_TRACE(nm);
    IoTDoc d;
    d.name = "d";
    d.text = std::string(5000, 'x') + "\n\"end\"";
    d.n = 5;
    taString fn = td.file(nm);
    ASSERT_TRUE(d.SaveAs(fn));
    EXPECT_EQ(d.file_name, fn);
    std::string raw = raw_bytes(fn);
    bool gz = raw.size() > 2 && (unsigned char)raw[0] == 0x1f && (unsigned char)raw[1] == 0x8b;
    EXPECT_EQ(gz, taFiler::IsGzName(fn));
    if (gz) {
      EXPECT_LT(raw.size(), 1000u);
    }
    IoTDoc e;
    ASSERT_TRUE(e.Load(fn));
    EXPECT_EQ(e.text, d.text);
    EXPECT_EQ(e.n, 5);
  }
  EXPECT_EQ(td.entries(), 2);   // no temporary files left
}

TEST(IoFiler, DamagedOrMissingFileIsReported) {
  TempDir td;
  IoTDoc d;
  d.text = std::string(20000, 'q');
  taString fn = td.file("cut.dump.gz");
  ASSERT_TRUE(d.SaveAs(fn));
  std::string raw = raw_bytes(fn);
  {
    std::ofstream f(fn.chars(), std::ios::binary | std::ios::trunc);
    f.write(raw.data(), raw.size() / 2);
  }
  IoTDoc e;
  e.n = 3;
  taMsgCapture cap;
  EXPECT_FALSE(e.Load(fn));
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Last(2).contains("cut.dump.gz")) << cap.Last(2);
  EXPECT_EQ(e.n, 3);
  EXPECT_FALSE(e.Load(td.file("none.dump")));
  EXPECT_TRUE(cap.Last(2).contains("cannot open file")) << cap.Last(2);
  EXPECT_FALSE(e.Load(""));
  EXPECT_EQ(cap.errors(), 3);
}

TEST(IoFiler, FailedSaveLeavesTheOldFileWhole) {
  TempDir td;
  taString fn = td.file("keep.dump");
  IoTDoc old;
  old.text = "old";
  ASSERT_TRUE(old.SaveAs(fn));
  std::string before = raw_bytes(fn);

  IoTDoc big;
  big.text = std::string(200000, 'b');
  // the disk refuses the write: a file size limit below the new file's size
  struct rlimit prev;
  getrlimit(RLIMIT_FSIZE, &prev);
  auto prev_sig = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit lim = prev;
  lim.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
  bool ok;
  {
    taMsgCapture cap;
    ok = big.SaveAs(fn);
    EXPECT_EQ(cap.errors(), 1);
    EXPECT_TRUE(cap.Last(2).contains("previous file is unchanged")) << cap.Last(2);
  }
  setrlimit(RLIMIT_FSIZE, &prev);
  std::signal(SIGXFSZ, prev_sig);
  EXPECT_FALSE(ok);
  EXPECT_EQ(raw_bytes(fn), before);
  EXPECT_EQ(td.entries(), 1);

  // the rename fails: the target is a folder
  taString dir = td.file("adir");
  ASSERT_EQ(mkdir(dir.chars(), 0755), 0);
  ASSERT_EQ(mkdir((dir + "/inside").chars(), 0755), 0);
  taMsgCapture cap;
  EXPECT_FALSE(old.SaveAs(dir));
  EXPECT_EQ(cap.errors(), 1);
  struct stat st;
  ASSERT_EQ(stat((dir + "/inside").chars(), &st), 0);
  EXPECT_EQ(td.entries(), 2);
  // a folder that does not exist
  EXPECT_FALSE(old.SaveAs(td.file("no/such/dir/x.dump")));
  EXPECT_EQ(cap.errors(), 2);
}

TEST(IoFiler, FilersAddTheDefaultExtensionAndCommitOnClose) {
  TempDir td;
  EXPECT_EQ(taFiler::AddDefaultExt("/a/b/net", ".wts"), "/a/b/net.wts");
  EXPECT_EQ(taFiler::AddDefaultExt("/a.d/net", "wts,.txt"), "/a.d/net.wts");
  EXPECT_EQ(taFiler::AddDefaultExt("net.wts.gz", ".wts"), "net.wts.gz");
  IoTDoc d;
  taFiler* f = d.GetSaveFiler(td.file("w.wts.gz"), ".wts", true);
  ASSERT_NE(f, nullptr);
  *f->ostrm() << "<Fmt TEXT>\n<Name net>\n";
  // the text streams to a temporary file beside the target, which appears only at Close
  struct stat st;
  EXPECT_NE(stat(td.file("w.wts.gz").chars(), &st), 0);
  EXPECT_EQ(td.entries(), 1);
  EXPECT_TRUE(f->Close());
  EXPECT_EQ(td.entries(), 1);
  delete f;
  f = d.GetLoadFiler(td.file("w"), ".wts.gz", true);
  ASSERT_NE(f, nullptr);
  taString tag, val;
  EXPECT_EQ(taMisc::read_tag(*f->istrm(), tag, val), taMisc::TAG_GOT);
  EXPECT_EQ(val, "TEXT");
  f->Close();
  delete f;
  // a cancelled write leaves no file
  f = d.GetSaveFiler(td.file("c"), ".wts", true);
  *f->ostrm() << "x";
  f->Cancel();
  delete f;
  EXPECT_EQ(td.entries(), 1);
  taMsgCapture cap;
  EXPECT_EQ(d.GetSaveFiler("", ".wts"), nullptr);
  EXPECT_EQ(cap.errors(), 1);
}

// A large gzip save is deflated in blocks on several threads; the file must still be one
// gzip member (a reader that stops after the first member gets all of it), hold the text
// exactly, and be the same bytes for any thread count.
TEST(IoFiler, BlockParallelGzipIsOneMemberWithTheWholeText) {
  auto text_of = [](size_t n) {
    std::string t;
    t.reserve(n);
    unsigned x = 12345;
    while (t.size() < n) {
      x = x * 1103515245u + 12345u;
      // numbers like a weight list: compressible, with repeats across the block edges
      t += std::to_string((x >> 8) % 1000) + "; ";
      if ((x >> 20) % 17 == 0) t += "\n";
    }
    t.resize(n);
    return t;
  };
  auto gzip_of = [](const std::string& text, int n_threads, size_t piece) {
    std::string out;
    taParallelGzip gz([&out](const char* p, size_t n) { out.append(p, n); return true; }, -1, n_threads);
    for (size_t at = 0; at < text.size(); at += piece) {
      std::vector<char> block(text.begin() + std::ptrdiff_t(at),
                              text.begin() + std::ptrdiff_t(std::min(text.size(), at + piece)));
      EXPECT_TRUE(gz.Write(block));
    }
    EXPECT_TRUE(gz.Finish());
    EXPECT_EQ(gz.error(), "");
    return out;
  };
  // one member only: inflate in gzip mode stops at the first member's end
  auto inflate_one_member = [](const std::string& gz, std::string& text) {
    z_stream zs{};
    if (inflateInit2(&zs, 16 + 15) != Z_OK) return false;
    zs.next_in = (Bytef*)gz.data();
    zs.avail_in = uInt(gz.size());
    char buf[65536];
    int rc = Z_OK;
    while (rc == Z_OK) {
      zs.next_out = (Bytef*)buf;
      zs.avail_out = sizeof(buf);
      rc = inflate(&zs, Z_NO_FLUSH);
      text.append(buf, sizeof(buf) - zs.avail_out);
    }
    const bool whole = rc == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    return whole;
  };
  const size_t kPiece = size_t(1) << 18;
  for (size_t n : {size_t(0), size_t(1), kPiece - 1, kPiece, kPiece + 1, 9 * kPiece + 777}) {
    SCOPED_TRACE(n);
    const std::string text = text_of(n);
    const std::string one = gzip_of(text, 1, kPiece);
    const std::string four = gzip_of(text, 4, kPiece);
    EXPECT_EQ(one, four);
    std::string back;
    ASSERT_TRUE(inflate_one_member(four, back));
    EXPECT_EQ(back == text, true);
    if (n > 2 * kPiece) {
      EXPECT_LT(four.size(), n / 2);   // the blocks still compress
    }
  }
  // the first failure of the file is kept and said
  int calls = 0;
  taParallelGzip gz([&calls](const char*, size_t) { errno = ENOSPC; return ++calls < 2; }, -1, 4);
  const std::string piece = text_of(kPiece);
  for (int i = 0; i < 6; ++i) {
    std::vector<char> block(piece.begin(), piece.end());
    gz.Write(block);
  }
  EXPECT_FALSE(gz.Finish());
  EXPECT_NE(gz.error().str().find("space"), std::string::npos) << gz.error();
}
