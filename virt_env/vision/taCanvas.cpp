/*
 * Draws shapes, paths, text and svg into an image through one QPainter that stays open between
 * calls, and registers these operations with the type system. InitCanvas opens the painter;
 * ImageChanging ends it before the pixel buffer is replaced, and ImageChanged reopens it on the
 * new buffer with a transform that puts (0, 0) at the lower left with y upward. Pen, font and clip
 * live in the painter and fall back to Qt's defaults at each reopening, while the fill colour is
 * kept in fill_brush. A path is built up over several calls and dropped once it is drawn or
 * filled. Text and svg would come out upside down under the flipped transform, so each undoes the
 * flip in its own way.
 */
#include "taCanvas.h"
#include "taMisc.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSvgRenderer>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {
// fonts need a Qt application; a run without one gets an offscreen one (kept to the end)
bool FontsAvailable() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
  // Qt allows one application object per process, so when a non-GUI one is running no GUI
  // application can be added and the answer is no.
  if (QCoreApplication::instance()) return false;
  // the offscreen platform: a display named but not reachable would abort the process.
  // (A batch run that then asks for OpenGL images is told that no context can be made.)
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication keeps a reference to argc and the argv pointers for its whole life, so these
  // must be static rather than locals on the stack.
  static int argc = 1;
  static char name[] = "calvetra";
  static char* argv[] = {name, nullptr};
  // The pointer need not be stored: later calls find the object through
  // QCoreApplication::instance() and return at the first test.
  new QGuiApplication(argc, argv);
  return true;
}
QString Q(const taString& s) { return QString::fromStdString(s.str()); }
QColor Clr(float r, float g, float b, float a) { return QColor::fromRgbF(r, g, b, a); }
}  // namespace

TA_TYPE_REG(taCanvas, taImage, "provides a mechanism for drawing onto an image buffer", "CAT_Image CAT_Data") {
  reg.Enum<taCanvas::CoordType>("CoordType", {{"PIXELS", 0, "raw pixels"}, {"NORMALIZED", 1, "normalized 0-1 values"}});
  // The numbers must stay equal to those of Qt::PenStyle, because PenStyle casts them straight
  // across: DASH_LINE, 2, becomes Qt::DashLine.
  reg.Enum<taCanvas::PenStyles>("PenStyles", {{"NO_PEN", 0, "no line at all"}, {"SOLID_LINE", 1, "a plain line"},
                                              {"DASH_LINE", 2, "dashes separated by a few pixels"},
                                              {"DOT_LINE", 3, "dots separated by a few pixels"},
                                              {"DASH_DOT_LINE", 4, "alternate dots and dashes"},
                                              {"DASH_DOTDOT_LINE", 5, "one dash, two dots, one dash, two dots"},
                                              {"CUSTOM_DASH_LINE", 6, "a custom pattern"}});
  // The painter takes its scale from this in ImageChanged, but EraseRGBA, Text and DrawSvgString
  // read it at each call. After a change the painter must be reopened, as InitCanvas does, or the
  // two disagree.
  reg.Member(&taCanvas::coord_type, "coord_type", "", "type of coordinates to use in drawing (0,0 is lower left)");
  reg.Method(&taCanvas::InitCanvas, "InitCanvas", "CAT_Canvas", "initialize the canvas -- MUST be called prior to drawing!");
  reg.Method(&taCanvas::CheckInit, "CheckInit", "CAT_Canvas",
             "whether the canvas was initialized (InitCanvas) -- reports an error when not");
  reg.Method(&taCanvas::EraseRGBA, "EraseRGBA", "CAT_Canvas", "erase the whole canvas to this colour", {"r", "g", "b", "a"});
  reg.Method(&taCanvas::EraseName, "EraseName", "CAT_Canvas", "erase the whole canvas to this colour name", {"name"});
  reg.Method(&taCanvas::Point, "Point", "CAT_Draw", "draw a point with the pen", {"x", "y"});
  reg.Method(&taCanvas::Line, "Line", "CAT_Draw", "draw a line with the pen", {"x1", "y1", "x2", "y2"});
  reg.Method(&taCanvas::Rect, "Rect", "CAT_Draw", "draw a rectangle outline", {"l", "b", "r", "t"});
  reg.Method(&taCanvas::Circle, "Circle", "CAT_Draw", "draw a circle outline (r is its diameter)", {"x", "y", "r"});
  reg.Method(&taCanvas::Ellipse, "Ellipse", "CAT_Draw", "draw an ellipse outline", {"x", "y", "rx", "ry"});
  reg.Method(&taCanvas::FillRect, "FillRect", "CAT_Draw", "draw a filled rectangle", {"l", "b", "r", "t"});
  reg.Method(&taCanvas::FillCircle, "FillCircle", "CAT_Draw", "draw a filled circle", {"x", "y", "r"});
  reg.Method(&taCanvas::FillEllipse, "FillEllipse", "CAT_Draw", "draw a filled ellipse", {"x", "y", "rx", "ry"});
  reg.Method(&taCanvas::NewPath, "NewPath", "CAT_Path",
             "start a new path (must have done DrawPath or FillPath on any prior paths first!)");
  reg.Method(&taCanvas::MoveTo, "MoveTo", "CAT_Path", "move current position to given location, without drawing",
             {"x", "y"});
  reg.Method(&taCanvas::LineTo, "LineTo", "CAT_Path", "add a line to the path", {"x", "y"});
  reg.Method(&taCanvas::CurveTo, "CurveTo", "CAT_Path", "add a bezier curve to the path (x1,y1 x2,y2 control points)",
             {"x", "y", "x1", "y1", "x2", "y2"});
  reg.Method(&taCanvas::DrawPath, "DrawPath", "CAT_Path", "draw the path with the pen, then delete it");
  reg.Method(&taCanvas::FillPath, "FillPath", "CAT_Path", "fill the path with the fill colour, then delete it");
  reg.Method(&taCanvas::DrawFillPath, "DrawFillPath", "CAT_Path", "fill and draw the path, then delete it");
  reg.Method(&taCanvas::DeletePath, "DeletePath", "CAT_Path", "delete the current path -- use to remove accidental path if needed");
  reg.Method(&taCanvas::TextLeft, "TextLeft", "CAT_Text", "draw text starting at the given baseline point", {"txt", "x", "y"});
  reg.Method(&taCanvas::TextCenter, "TextCenter", "CAT_Text", "draw text centred on the given baseline point",
             {"txt", "x", "y"});
  reg.Method(&taCanvas::TextRight, "TextRight", "CAT_Text", "draw text ending at the given baseline point", {"txt", "x", "y"});
  reg.Method(&taCanvas::SetFont, "SetFont", "CAT_Text", "set the font for the text (-1 = default size and weight)",
             {"font_name", "point_size", "weight", "italic"}, {"", "-1", "-1", "false"});
  reg.Method(&taCanvas::ClipRect, "ClipRect", "CAT_Clip",
             "clip all further drawing to the rectangle (a rectangle of no size turns clipping off)", {"l", "b", "r", "t"});
  reg.Method(&taCanvas::PenColorRGBA, "PenColorRGBA", "CAT_Draw", "set pen colour (0..1 components)", {"r", "g", "b", "a"});
  reg.Method(&taCanvas::PenColorHSVA, "PenColorHSVA", "CAT_Draw", "set pen colour (h in degrees 0..360)", {"h", "s", "v", "a"});
  reg.Method(&taCanvas::PenColorCMYKA, "PenColorCMYKA", "CAT_Draw", "set pen colour", {"c", "m", "y", "k", "a"});
  reg.Method(&taCanvas::PenColorName, "PenColorName", "CAT_Draw", "set pen colour by name", {"name"});
  reg.Method(&taCanvas::PenWidth, "PenWidth", "CAT_Draw", "set pen width", {"width"});
  reg.Method(&taCanvas::FillColorRGBA, "FillColorRGBA", "CAT_Draw", "set fill colour (0..1 components)", {"r", "g", "b", "a"});
  reg.Method(&taCanvas::FillColorHSVA, "FillColorHSVA", "CAT_Draw", "set fill colour (h in degrees 0..360)", {"h", "s", "v", "a"});
  reg.Method(&taCanvas::FillColorCMYKA, "FillColorCMYKA", "CAT_Draw", "set fill colour", {"c", "m", "y", "k", "a"});
  reg.Method(&taCanvas::FillColorName, "FillColorName", "CAT_Draw", "set fill colour by name", {"name"});
  reg.Method(&taCanvas::PenStyle, "PenStyle", "CAT_Draw", "set pen style", {"style"});
  reg.Method(&taCanvas::DrawSvgFile, "DrawSvgFile", "CAT_Draw",
             "draw an svg file into the rectangle l,b wd,ht (-1 = full size); auto_invert flips it upright; rotate "
             "in degrees (with auto_invert)",
             {"file_name", "l", "b", "wd", "ht", "auto_invert", "rotate"}, {"", "0", "0", "-1", "-1", "true", "0"});
  reg.Method(&taCanvas::DrawSvgString, "DrawSvgString", "CAT_Draw",
             "draw svg code into the rectangle l,b wd,ht (-1 = full size); auto_invert flips it upright; rotate in "
             "degrees (with auto_invert)",
             {"svg_code", "l", "b", "wd", "ht", "auto_invert", "rotate"}, {"", "0", "0", "-1", "-1", "true", "0"});
}

// A QPainter must not stay active on a QImage that is being replaced or destroyed, so this has to
// run before the buffer is touched, with ImageChanged after it.
void taCanvas::ImageChanging() {
  if (painter.isActive()) painter.end();
}

void taCanvas::ImageChanged() {
  // An unfinished path is dropped even when the new image is null, so no path carries over from
  // one image to the next.
  path.reset();
  if (q_img.isNull()) return;
  // a painter cannot draw into indexed or one-bit images
  const QImage::Format f = q_img.format();
  if (f == QImage::Format_Indexed8 || f == QImage::Format_Mono || f == QImage::Format_MonoLSB)
    q_img = q_img.convertToFormat(QImage::Format_ARGB32);
  // Must follow the conversion, which replaces q_img, and precede the settings below, which need
  // an active painter.
  painter.begin(&q_img);
  // Opaque mode paints the gaps of text and dashed lines with the background brush, so they show
  // the colour last given to EraseRGBA.
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  // A default QBrush has no pattern and would fill nothing. Setting just the style leaves a colour
  // chosen earlier in place.
  fill_brush.setStyle(Qt::SolidPattern);
  // Moving the origin to the bottom edge first and then negating y maps y to height - y. On an
  // image 200 wide and 100 high, PIXELS (100, 25) lands on device row 75, and so does NORMALIZED
  // (0.5, 0.25), at column 100 in both cases.
  painter.translate(0, q_img.height());
  if (coord_type == NORMALIZED) painter.scale(q_img.width(), -q_img.height());
  else painter.scale(1, -1);
}

// Existing pixels are not erased, so this can also be called again to return the pen, font, clip
// and transform to their starting state.
void taCanvas::InitCanvas() {
  ImageChanging();
  if (q_img.isNull()) SetImageSize(256, 256);   // runs the change hooks itself
  // SetImageSize has just left a painter open through the hooks, and begin fails on a painter that
  // is already active, so it is ended once more.
  ImageChanging();
  ImageChanged();
  is_init = true;
}

// True means ready to draw. The painter is tested as well as the flag, since is_init stays set
// while the painter is closed between ImageChanging and ImageChanged.
bool taCanvas::CheckInit() {
  return !TestError_impl(!is_init || !painter.isActive(), "CheckInit", "Must call InitCanvas before drawing!");
}

// True when a path is open; fun is the caller's name, used in the error report.
bool taCanvas::CheckPath(const char* fun) {
  return !TestError_impl(!path, fun, "No current path -- must call NewPath first!");
}

void taCanvas::EraseRGBA(float r, float g, float b, float a) {
  if (!CheckInit()) return;
  // The brush stays set after the erase and becomes the backing for later text and dashed lines.
  painter.setBackground(QBrush(Clr(r, g, b, a)));
  // The rectangle goes through the painter's transform, so the full canvas is 1 by 1 in NORMALIZED
  // and the pixel size otherwise.
  if (coord_type == NORMALIZED) painter.eraseRect(QRectF(0, 0, 1, 1));
  else painter.eraseRect(QRectF(0, 0, q_img.width(), q_img.height()));
}

void taCanvas::EraseName(const taString& name) {
  if (!CheckInit()) return;
  // A name Qt does not know gives an invalid QColor, whose components read as opaque black.
  const QColor c(Q(name));
  EraseRGBA(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()));
}

void taCanvas::Point(float x, float y) {
  if (CheckInit()) painter.drawPoint(QPointF(x, y));
}
void taCanvas::Line(float x1, float y1, float x2, float y2) {
  if (CheckInit()) painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}
// Just the outline appears because the painter's own brush is never set here; fills pass
// fill_brush explicitly instead.
void taCanvas::Rect(float l, float b, float r, float t) {
  if (CheckInit()) painter.drawRect(QRectF(l, b, r - l, t - b));
}
// Halving r places the centre at x, y: Circle(50, 50, 20) spans 40 to 60 on both axes.
void taCanvas::Circle(float x, float y, float r) {
  if (CheckInit()) painter.drawEllipse(QRectF(x - r / 2, y - r / 2, r, r));
}
// rx and ry are the full width and height, not radii, in line with Circle.
void taCanvas::Ellipse(float x, float y, float rx, float ry) {
  if (CheckInit()) painter.drawEllipse(QRectF(x - rx / 2, y - ry / 2, rx, ry));
}
void taCanvas::FillRect(float l, float b, float r, float t) {
  if (CheckInit()) painter.fillRect(QRectF(l, b, r - l, t - b), fill_brush);
}
void taCanvas::FillCircle(float x, float y, float r) { FillEllipse(x, y, r, r); }
void taCanvas::FillEllipse(float x, float y, float rx, float ry) {
  if (!CheckInit()) return;
  // Filling a path leaves the pen out; drawEllipse would also have stroked the outline.
  QPainterPath p;
  p.addEllipse(QRectF(x - rx / 2, y - ry / 2, rx, ry));
  painter.fillPath(p, fill_brush);
}

void taCanvas::NewPath() {
  if (!CheckInit()) return;
  // An open path is kept and the request refused, so a forgotten DrawPath or FillPath is reported
  // rather than silently losing the shape.
  if (TestError_impl(path != nullptr, "NewPath", "New path called before previous one was closed!")) return;
  path = std::make_unique<QPainterPath>();
}
void taCanvas::MoveTo(float x, float y) {
  if (!CheckInit()) return;
  // MoveTo may open a path by itself, unlike LineTo and CurveTo. NewPath cannot fail here, as
  // CheckInit has passed and no path is open, so the pointer is valid below.
  if (!path) NewPath();
  path->moveTo(x, y);
}
// A new QPainterPath starts at (0, 0), so without a MoveTo the first line runs from the canvas
// origin.
void taCanvas::LineTo(float x, float y) {
  if (CheckInit() && CheckPath("LineTo")) path->lineTo(x, y);
}
// The end point comes first in this signature, whereas cubicTo takes it last, after the two
// control points.
void taCanvas::CurveTo(float x, float y, float x1, float y1, float x2, float y2) {
  if (CheckInit() && CheckPath("CurveTo")) path->cubicTo(QPointF(x1, y1), QPointF(x2, y2), QPointF(x, y));
}
void taCanvas::DrawPath() {
  if (!CheckInit() || !CheckPath("DrawPath")) return;
  painter.strokePath(*path, painter.pen());
  // Releasing the path is what lets the next NewPath succeed.
  path.reset();
}
void taCanvas::FillPath() {
  if (!CheckInit() || !CheckPath("FillPath")) return;
  painter.fillPath(*path, fill_brush);
  path.reset();
}
void taCanvas::DrawFillPath() {
  if (!CheckInit() || !CheckPath("DrawFillPath")) return;
  // The fill goes first, because the stroke straddles the edge and its inner half would otherwise
  // be covered.
  painter.fillPath(*path, fill_brush);
  painter.strokePath(*path, painter.pen());
  path.reset();
}
void taCanvas::DeletePath() { path.reset(); }

// align is -1 for text starting at the point, 0 for centred and 1 for ending there. Drawing
// happens in device pixels with the transform removed, so the glyphs stand upright and keep their
// font size in either coordinate type.
void taCanvas::Text(const taString& txt, float x, float y, int align) {
  if (!CheckInit()) return;
  if (TestError_impl(!FontsAvailable(), "Text", "text cannot be drawn: the running Qt application has no fonts"))
    return;
  const float w = float(q_img.width()), h = float(q_img.height());
  // Repeats by hand the mapping that the painter's transform would have done: on a 200 by 100
  // image, NORMALIZED (0.5, 0.25) becomes (100, 75).
  const QPointF at = coord_type == NORMALIZED ? QPointF(w * x, h - h * y) : QPointF(x, h - y);
  // The save and restore pair brings back the flipped transform; without it all later drawing
  // would be in raw device coordinates.
  painter.save();
  painter.resetTransform();
  const QString s = Q(txt);
  const qreal tw = painter.fontMetrics().horizontalAdvance(s);
  // For text 40 pixels wide the shift is 0, -20 or -40 for left, centre and right.
  const qreal dx = align < 0 ? 0.0 : (align == 0 ? -tw / 2.0 : -tw);
  painter.drawText(at + QPointF(dx, 0.0), s);
  painter.restore();
}
void taCanvas::TextLeft(const taString& txt, float x, float y) { Text(txt, x, y, -1); }
void taCanvas::TextCenter(const taString& txt, float x, float y) { Text(txt, x, y, 0); }
void taCanvas::TextRight(const taString& txt, float x, float y) { Text(txt, x, y, 1); }

// Without fonts this returns quietly; Text is where the lack is reported.
void taCanvas::SetFont(const taString& font_name, int point_size, int weight, bool italic) {
  if (!CheckInit() || !FontsAvailable()) return;
  painter.setFont(QFont(Q(font_name), point_size, weight, italic));
}

void taCanvas::ClipRect(float l, float b, float r, float t) {
  if (!CheckInit()) return;
  // Zero width or zero height alone is enough to turn clipping off. Otherwise the new rectangle
  // replaces the previous clip rather than intersecting it.
  if (r == l || t == b) {
    painter.setClipping(false);
    return;
  }
  painter.setClipRect(QRectF(l, b, r - l, t - b));
}

// Changes a copy of the current pen and sets it back, so width and style survive a change of
// colour; PenWidth and PenStyle work the same way.
void taCanvas::SetPenColor(const QColor& c) {
  QPen p = painter.pen();
  p.setColor(c);
  painter.setPen(p);
}
void taCanvas::PenColorRGBA(float r, float g, float b, float a) {
  if (CheckInit()) SetPenColor(Clr(r, g, b, a));
}
void taCanvas::PenColorHSVA(float h, float s, float v, float a) {
  // Qt takes hue as 0..1, so 120 degrees is passed as a third, which is green.
  if (CheckInit()) SetPenColor(QColor::fromHsvF(h / 360.0f, s, v, a));
}
void taCanvas::PenColorCMYKA(float c, float m, float y, float k, float a) {
  if (CheckInit()) SetPenColor(QColor::fromCmykF(c, m, y, k, a));
}
void taCanvas::PenColorName(const taString& name) {
  if (CheckInit()) SetPenColor(QColor(Q(name)));
}
void taCanvas::PenWidth(float width) {
  if (!CheckInit()) return;
  QPen p = painter.pen();
  p.setWidthF(width);
  painter.setPen(p);
}
void taCanvas::FillColorRGBA(float r, float g, float b, float a) {
  if (CheckInit()) fill_brush.setColor(Clr(r, g, b, a));
}
void taCanvas::FillColorHSVA(float h, float s, float v, float a) {
  if (CheckInit()) fill_brush.setColor(QColor::fromHsvF(h / 360.0f, s, v, a));
}
void taCanvas::FillColorCMYKA(float c, float m, float y, float k, float a) {
  if (CheckInit()) fill_brush.setColor(QColor::fromCmykF(c, m, y, k, a));
}
void taCanvas::FillColorName(const taString& name) {
  if (CheckInit()) fill_brush.setColor(QColor(Q(name)));
}
void taCanvas::PenStyle(PenStyles style) {
  // Values outside the enum are ignored without a report, which keeps the cast below within Qt's
  // styles.
  if (!CheckInit() || style < NO_PEN || style > CUSTOM_DASH_LINE) return;
  QPen p = painter.pen();
  p.setStyle(Qt::PenStyle(int(style)));
  painter.setPen(p);
}

bool taCanvas::DrawSvgFile(const taString& file_name, float l, float b, float wd, float ht, bool auto_invert,
                           float rotate) {
  const QFileInfo fi(Q(file_name));
  if (TestError_impl(!fi.exists(), "DrawSvgFile", "svg file does not exist at:", file_name)) return false;
  // Turns away directories and special files, such as pipes, before anything is opened.
  if (TestError_impl(!fi.isFile(), "DrawSvgFile", "not a regular file:", file_name)) return false;
  if (TestError_impl(fi.size() > kMaxSvgBytes, "DrawSvgFile", "svg file is larger than",
                     taString(double(kMaxSvgBytes)), "bytes:", file_name))
    return false;
  QFile f(fi.filePath());
  if (TestError_impl(!f.open(QIODevice::ReadOnly), "DrawSvgFile", "cannot read svg file:", file_name)) return false;
  // Asks for one byte more than the limit, so a file that grew after the size check is still
  // noticed, while memory use stays bounded.
  const QByteArray bytes = f.read(kMaxSvgBytes + 1);
  if (TestError_impl(bytes.size() > kMaxSvgBytes, "DrawSvgFile", "svg file is larger than",
                     taString(double(kMaxSvgBytes)), "bytes:", file_name))
    return false;
  return DrawSvgString(taString(bytes.toStdString()), l, b, wd, ht, auto_invert, rotate);
}

// Returns false after any reported error, with nothing drawn. With auto_invert, a transform is
// written into the svg's start tag that flips it in its own units, cancelling the painter's flip;
// without it, the code is rendered as given.
bool taCanvas::DrawSvgString(const taString& svg_code, float l, float b, float wd, float ht, bool auto_invert,
                             float rotate) {
  if (!CheckInit()) return false;
  // Called so that an application exists before the svg meets any text. The result is ignored
  // because svg without text needs no fonts.
  FontsAvailable();
  // Exactly -1 asks for the full canvas size in the current coordinate type; l and b still shift
  // the result.
  if (wd == -1.0f) wd = coord_type == NORMALIZED ? 1.0f : float(q_img.width());
  if (ht == -1.0f) ht = coord_type == NORMALIZED ? 1.0f : float(q_img.height());
  std::string code = svg_code.str();
  if (auto_invert) {
    const size_t p = code.find("<svg");
    if (TestError_impl(p == std::string::npos, "DrawSvgString", "auto_invert cannot find <svg start tag")) return false;
    // The insertion point is just past the tag name, and past a newline directly after it, so the
    // new attribute comes ahead of the existing ones.
    size_t q = p + 4;
    if (q < code.size() && code[q] == '\n') ++q;
    float H = 0.0f;
    // The viewBox is preferred because its fourth number is the height in the svg's drawing units,
    // which the flip needs; the height attribute may be on another scale.
    const size_t vb = code.find("viewBox", q);
    // an attribute value in either quote; it ends at the same quote
    auto quoted = [&code](size_t from) -> std::string {
      const size_t a = code.find_first_of("\"'", from);
      if (a == std::string::npos) return std::string();
      const size_t e = code.find(code[a], a + 1);
      return e == std::string::npos ? std::string() : code.substr(a + 1, e - a - 1);
    };
    if (vb != std::string::npos) {
      const std::string v = quoted(vb);
      std::vector<std::string> parts;
      size_t s = 0;
      // Splits on single spaces. The test is <= so that an empty value still yields one empty part
      // and then fails the count below. "0 0 64 32" gives four parts and H = 32.
      while (s <= v.size()) {
        const size_t e = v.find(' ', s);
        parts.push_back(v.substr(s, e == std::string::npos ? std::string::npos : e - s));
        if (e == std::string::npos) break;
        s = e + 1;
      }
      if (TestError_impl(parts.size() < 4, "DrawSvgString", "auto_invert cannot parse viewBox dimensions")) return false;
      std::string h4 = parts[3];
      // Allows commas next to the spaces, as in "0, 0, 64, 32". With commas alone the value is a
      // single part and has already been refused.
      h4.erase(std::remove(h4.begin(), h4.end(), ','), h4.end());
      H = std::strtof(h4.c_str(), nullptr);
    } else {
      const size_t hp = code.find("height", q);
      if (TestError_impl(hp == std::string::npos, "DrawSvgString", "auto_invert cannot find height attribute"))
        return false;
      std::string v = quoted(hp);
      // Keeps the leading digits and so drops a unit: "120px" gives 120.
      size_t n = 0;
      while (n < v.size() && std::isdigit((unsigned char)v[n])) ++n;
      H = std::strtof(v.substr(0, n).c_str(), nullptr);
    }
    // Svg applies the rightmost transform first, so y becomes y - H and is then negated to H - y.
    // With H = 32, the top edge 0 goes to 32 and the bottom edge 32 to 0.
    std::string attr = "   transform=\"scale(1,-1) translate(0," + taString::format("%g", double(-H)).str() + ")";
    // Being last in the list, the rotation acts before the flip, and it turns about the svg's
    // origin, not its centre.
    if (rotate != 0.0f) attr += " rotate(" + taString::format("%g", double(rotate)).str() + ")";
    attr += "\"\n";
    code = code.substr(0, q) + attr + code.substr(q);
  }
  QSvgRenderer r(QByteArray::fromStdString(code));
  if (TestError_impl(!r.isValid(), "DrawSvgString", "svg code was not parsable")) return false;
  // The bounds go through the painter's transform, so l, b, wd and ht are in canvas coordinates
  // and the drawing is scaled to fit them.
  r.render(&painter, QRectF(l, b, wd, ht));
  return true;
}
