#pragma once
// taCanvas: draws onto its image buffer: lines, rectangles, ellipses, filled shapes, paths
// with Bezier curves, text and SVG drawings, with the origin at the lower left, in pixels or
// normalised 0..1 over the image. InitCanvas must come first; every drawing call checks it.
// The painter restarts (with the transform of the new size) whenever the image changes.
//
// Text is drawn upright at a baseline point: left-aligned, centred on it or ending at it.
// ClipRect limits all later drawing to a rectangle (a zero-size rectangle switches the
// clipping off). A run without a Qt application gets an offscreen one for fonts. SVG files
// must be regular files of at most kMaxSvgBytes; failures name the file.

#include "taImage.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>

#include <memory>

class taCanvas : public taImage {
 public:
  static constexpr long long kMaxSvgBytes = 16LL * 1024 * 1024;
  enum CoordType { PIXELS = 0, NORMALIZED = 1 };
  enum PenStyles { NO_PEN = 0, SOLID_LINE, DASH_LINE, DOT_LINE, DASH_DOT_LINE, DASH_DOTDOT_LINE, CUSTOM_DASH_LINE };

  CoordType coord_type;

  virtual void InitCanvas();
  bool CheckInit();
  virtual void EraseRGBA(float r, float g, float b, float a);
  virtual void EraseName(const taString& name);
  virtual void Point(float x, float y);
  virtual void Line(float x1, float y1, float x2, float y2);
  virtual void Rect(float l, float b, float r, float t);
  virtual void Circle(float x, float y, float r);
  virtual void Ellipse(float x, float y, float rx, float ry);
  virtual void FillRect(float l, float b, float r, float t);
  virtual void FillCircle(float x, float y, float r);
  virtual void FillEllipse(float x, float y, float rx, float ry);
  virtual void NewPath();
  virtual void MoveTo(float x, float y);
  virtual void LineTo(float x, float y);
  virtual void CurveTo(float x, float y, float x1, float y1, float x2, float y2);
  virtual void DrawPath();
  virtual void FillPath();
  virtual void DrawFillPath();
  virtual void DeletePath();
  virtual void TextLeft(const taString& txt, float x, float y);
  virtual void TextCenter(const taString& txt, float x, float y);
  virtual void TextRight(const taString& txt, float x, float y);
  virtual void SetFont(const taString& font_name, int point_size = -1, int weight = -1, bool italic = false);
  virtual void ClipRect(float l, float b, float r, float t);
  virtual void PenColorRGBA(float r, float g, float b, float a);
  virtual void PenColorHSVA(float h, float s, float v, float a);
  virtual void PenColorCMYKA(float c, float m, float y, float k, float a);
  virtual void PenColorName(const taString& name);
  virtual void PenWidth(float width);
  virtual void FillColorRGBA(float r, float g, float b, float a);
  virtual void FillColorHSVA(float h, float s, float v, float a);
  virtual void FillColorCMYKA(float c, float m, float y, float k, float a);
  virtual void FillColorName(const taString& name);
  virtual void PenStyle(PenStyles style);
  virtual bool DrawSvgFile(const taString& file_name, float l = 0, float b = 0, float wd = -1, float ht = -1,
                           bool auto_invert = true, float rotate = 0);
  virtual bool DrawSvgString(const taString& svg_code, float l = 0, float b = 0, float wd = -1, float ht = -1,
                             bool auto_invert = true, float rotate = 0);

  bool HasPath() const { return path != nullptr; }

  TA_BASEFUNS(taCanvas, taImage);
 public:
  void Copy_(const taCanvas& cp) { coord_type = cp.coord_type; }
 protected:
  void ImageChanging() override;
  void ImageChanged() override;
 private:
  QPainter painter;
  std::unique_ptr<QPainterPath> path;
  QBrush fill_brush;
  bool is_init;
  bool CheckPath(const char* fun);
  void Text(const taString& txt, float x, float y, int align);   // -1 left, 0 centre, 1 right
  void SetPenColor(const QColor& c);
  void Initialize() { coord_type = PIXELS; is_init = false; }
  void Destroy() { ImageChanging(); path.reset(); }
};
