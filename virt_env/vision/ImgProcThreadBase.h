#pragma once
// ImgProcThreadBase: base of every threaded image processor. It owns the thread manager
// (`threads`) whose tasks each process one horizontal band of rows of a stage, and says
// which band is whose (GetThread2DGeom). Bands of consecutive threads meet without gap or
// overlap; a thread may get an empty band and then does nothing.

#include "taNBase.h"
#include "taVector2i.h"
#include "ImgProcCallThreadMgr.h"

class ImgProcThreadBase : public taNBase {
 public:
  ImgProcCallThreadMgr threads;   // parallel threading of image processing computation

  // the band [start, end) of an image of size geom (x columns, y rows) for thread thr_no:
  // all columns, rows thr_no * step .. (thr_no + 1) * step with step = geom.y / n in single
  // precision; the last thread ends at geom.y exactly. Always true.
  virtual bool GetThread2DGeom(int thr_no, const taVector2i& geom, taVector2i& start, taVector2i& end);
  // the same as plain integers (hot paths)
  void ThreadRows(int thr_no, int rows, int& st, int& ed) const;

  TA_SIMPLE_BASEFUNS(ImgProcThreadBase, taNBase);
 private:
  void Initialize() {}
  void Destroy() {}
};
