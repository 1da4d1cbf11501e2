// The drawing canvas: bottom-left origin in pixels and normalised units, shapes, paths and
// their reports, text upright and aligned at its point, clipping, and SVG drawings upright.
#include <gtest/gtest.h>

#include "ZscScript.h"
#include "ZscStandaloneHost.h"
#include "taCanvas.h"
#include "taMsgSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// the image's pixel at canvas coordinates (x, y), origin at the lower left
QColor At(const taCanvas& c, int x, int y) { return c.GetImage().pixelColor(x, c.height() - 1 - y); }
bool Lit(const QColor& q) { return q.red() + q.green() + q.blue() > 200; }
// columns (canvas x) holding lit pixels
std::pair<int, int> LitColumns(const taCanvas& c) {
  int lo = 1 << 30, hi = -1;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (Lit(At(c, x, y))) { lo = std::min(lo, x); hi = std::max(hi, x); }
  return {lo, hi};
}
std::pair<int, int> LitRows(const taCanvas& c) {
  int lo = 1 << 30, hi = -1;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (Lit(At(c, x, y))) { lo = std::min(lo, y); hi = std::max(hi, y); }
  return {lo, hi};
}
void Fresh(taCanvas& c, int w, int h) {
  c.SetImageSize(w, h);
  c.InitCanvas();
  c.EraseRGBA(0, 0, 0, 1);
  c.PenColorRGBA(1, 1, 1, 1);
  c.FillColorRGBA(1, 0, 0, 1);
}
}  // namespace

TEST(Canvas, InitShapesAndCoordinates) {
  taCanvas c;
  {
    taMsgCapture cap;
    c.Line(0, 0, 5, 5);
    EXPECT_TRUE(cap.Contains("Must call InitCanvas before drawing!"));
  }
  c.InitCanvas();
  EXPECT_EQ(c.width(), 256);
  EXPECT_EQ(c.height(), 256);
  Fresh(c, 64, 48);
  EXPECT_EQ(c.width(), 64);
  c.Line(0, 0, 10, 0);   // the bottom row
  EXPECT_TRUE(Lit(At(c, 5, 0)));
  EXPECT_FALSE(Lit(At(c, 5, 47)));
  Fresh(c, 100, 100);
  c.Circle(50, 50, 20);   // diameter 20
  EXPECT_TRUE(Lit(At(c, 60, 50)) || Lit(At(c, 59, 50)));
  EXPECT_FALSE(Lit(At(c, 50, 50)));
  EXPECT_FALSE(Lit(At(c, 66, 50)));

  c.coord_type = taCanvas::NORMALIZED;
  Fresh(c, 40, 40);
  c.FillRect(0, 0, 0.5f, 0.5f);   // the lower-left quarter
  EXPECT_EQ(At(c, 5, 5), QColor(255, 0, 0));
  EXPECT_EQ(At(c, 30, 30), QColor(0, 0, 0));
  EXPECT_EQ(At(c, 5, 30), QColor(0, 0, 0));
  // drawing after a resize follows the new size without a new InitCanvas
  c.coord_type = taCanvas::PIXELS;
  c.SetImageSize(30, 20);
  c.PenColorHSVA(180, 1, 1, 1);   // cyan
  c.Line(0, 0.5f, 29, 0.5f);   // through the pixel centres: full coverage
  EXPECT_EQ(At(c, 15, 0).green(), 255);
  EXPECT_EQ(At(c, 15, 0).red(), 0);
  EXPECT_EQ(At(c, 15, 0).blue(), 255);
}

// a program asks whether the canvas is ready to draw on: false, with the report, before
// InitCanvas; true after it
TEST(Canvas, ScriptChecksTheInitialisation) {
  taCanvas c;   // before the host, so that it outlives the host's reference
  ZscStandaloneHost host;
  host.AddVar("c", taCanvas::StatTypeDef(), Variant((taBase*)&c));
  taMsgCapture cap;
  ZscScript s;
  ASSERT_TRUE(s.Compile("bool before = c.CheckInit(); c.InitCanvas(); return String(before) + \" \" + c.CheckInit();", &host));
  ASSERT_EQ(s.Run(), ZscScript::RUN_OK) << cap.Last();
  EXPECT_EQ(s.return_value().toString(), taString("false true"));
  EXPECT_EQ(cap.errors(), 1);
  EXPECT_TRUE(cap.Contains("Must call InitCanvas before drawing!"));
}

TEST(Canvas, PathsAndTheirReports) {
  taCanvas c;
  Fresh(c, 50, 50);
  taMsgCapture cap;
  c.MoveTo(5, 5);   // opens a path
  EXPECT_TRUE(c.HasPath());
  c.LineTo(45, 5);
  c.NewPath();      // reported; the first path stays
  EXPECT_TRUE(cap.Contains("New path called before previous one was closed!"));
  c.CurveTo(45, 45, 50, 20, 50, 30);
  c.DrawPath();
  EXPECT_FALSE(c.HasPath());
  EXPECT_TRUE(Lit(At(c, 25, 5)));
  cap.Clear();
  c.LineTo(1, 1);
  EXPECT_TRUE(cap.Contains("No current path -- must call NewPath first!"));
  c.NewPath();
  c.MoveTo(10, 20);
  c.LineTo(40, 20);
  c.LineTo(40, 40);
  c.LineTo(10, 40);
  c.FillPath();
  EXPECT_EQ(At(c, 25, 30), QColor(255, 0, 0));
}

TEST(Canvas, TextIsUprightAndAlignedAtItsPoint) {
  taCanvas c;
  Fresh(c, 200, 60);
  c.SetFont("Sans", 14);
  c.TextLeft("Text", 100, 20);
  auto [l0, l1] = LitColumns(c);
  auto [r0, r1] = LitRows(c);
  ASSERT_GT(l1, 0) << "no text drawn";
  EXPECT_GE(l0, 99);
  EXPECT_GE(r0, 17);   // above the baseline (descender-free text), not mirrored below it
  EXPECT_LE(r1, 40);
  Fresh(c, 200, 60);
  c.SetFont("Sans", 14);
  c.TextRight("Text", 100, 20);
  auto [q0, q1] = LitColumns(c);
  EXPECT_LE(q1, 101);
  EXPECT_LT(q0, 90);
  Fresh(c, 200, 60);
  c.SetFont("Sans", 14);
  c.TextCenter("Text", 100, 20);
  auto [m0, m1] = LitColumns(c);
  EXPECT_LT(m0, 98);
  EXPECT_GT(m1, 102);
  EXPECT_LE(std::abs((m0 + m1) / 2 - 100), 3);

  // clipping to the left half keeps the right half untouched; no size turns it off
  Fresh(c, 40, 20);
  c.ClipRect(0, 0, 20, 20);
  c.FillRect(0, 0, 40, 20);
  EXPECT_EQ(At(c, 5, 5), QColor(255, 0, 0));
  EXPECT_EQ(At(c, 30, 5), QColor(0, 0, 0));
  c.ClipRect(0, 0, 0, 0);
  c.FillRect(0, 0, 40, 20);
  EXPECT_EQ(At(c, 30, 5), QColor(255, 0, 0));
}

TEST(Canvas, SvgDrawingsComeOutUpright) {
  // a red bar across the top of a 200 x 100 drawing (SVG y grows downward)
  const char* vb = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">"
                   "<rect x=\"0\" y=\"0\" width=\"200\" height=\"20\" fill=\"#ff0000\"/></svg>";
  const char* ho = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100px\">"
                   "<rect x=\"0\" y=\"0\" width=\"200\" height=\"20\" fill=\"#ff0000\"/></svg>";
  // either quote is valid SVG
  const char* vb1 = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
                    "<rect x='0' y='0' width='200' height='20' fill='#ff0000'/></svg>";
  const char* ho1 = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100px'>"
                    "<rect x='0' y='0' width='200' height='20' fill='#ff0000'/></svg>";
  struct Case { const char* name; const char* svg; bool invert; bool at_top; };
  for (const Case& k : {Case{"viewBox", vb, true, true}, Case{"height only", ho, true, true},
                        Case{"not inverted", vb, false, false}, Case{"viewBox in single quotes", vb1, true, true},
                        Case{"height in single quotes", ho1, true, true}}) {
    SCOPED_TRACE(k.name);
    taCanvas c;
    Fresh(c, 200, 100);
    ASSERT_TRUE(c.DrawSvgString(k.svg, 0, 0, -1, -1, k.invert));
    EXPECT_EQ(At(c, 100, k.at_top ? 95 : 5), QColor(255, 0, 0));
    EXPECT_EQ(At(c, 100, k.at_top ? 5 : 95), QColor(0, 0, 0));
  }
  taCanvas c;
  Fresh(c, 50, 50);
  taMsgCapture cap;
  EXPECT_FALSE(c.DrawSvgString("<rect/>"));
  EXPECT_TRUE(cap.Contains("auto_invert cannot find <svg start tag"));
  EXPECT_FALSE(c.DrawSvgString("<svg><g/></svg>"));
  EXPECT_TRUE(cap.Contains("auto_invert cannot find height attribute"));
  EXPECT_FALSE(c.DrawSvgString("<svg viewBox=\"0 0 10\"></svg>"));
  EXPECT_TRUE(cap.Contains("auto_invert cannot parse viewBox dimensions"));
  EXPECT_FALSE(c.DrawSvgString("<svg height=\"10\"><rect", 0, 0, -1, -1, true));
  EXPECT_TRUE(cap.Contains("svg code was not parsable"));
  QTemporaryDir dir;
  EXPECT_FALSE(c.DrawSvgFile(dir.filePath("none.svg").toStdString()));
  EXPECT_TRUE(cap.Contains("svg file does not exist at:"));
  EXPECT_FALSE(c.DrawSvgFile(dir.path().toStdString()));
  EXPECT_TRUE(cap.Contains("not a regular file"));
  QFile f(dir.filePath("bar.svg"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(vb);
  f.close();
  Fresh(c, 200, 100);
  ASSERT_TRUE(c.DrawSvgFile(dir.filePath("bar.svg").toStdString()));
  EXPECT_EQ(At(c, 100, 95), QColor(255, 0, 0));
}
