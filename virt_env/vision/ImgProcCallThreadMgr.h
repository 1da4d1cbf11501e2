#pragma once
// ImgProcCallThreadMgr: runs one row-band method of an image processor on all of its tasks
// (task 0 on the calling thread, the rest on korvex's pool). The processor owns it as its
// `threads` member and is found through that ownership.
//
// A run stores the bound method in every task (by value, no allocation) and returns when
// every band is written. Thread counts are kept even after an edit (odd counts drop to the
// next even one, 1 stays 1), as the band split of the processors expects.

#include "taThreadMgr.h"
#include "ImgProcCallTask.h"

class ImgProcThreadBase;

class ImgProcCallThreadMgr : public taThreadMgr {
 public:
  ImgProcThreadBase* img_proc() const;

  // every task once with meth_call; returns when all bands are done
  void Run(const ImgProcMethCall& meth_call);
  // the same on the first n_run tasks only (task 0 and 1 .. n_run - 1)
  void RunOf(const ImgProcMethCall& meth_call, int n_run);
  using taThreadMgr::Run;

  // remakes the tasks only when the thread count changed, so that a filtering call that
  // starts with InitAll allocates nothing
  void InitAll() override;

  TA_BASEFUNS(ImgProcCallThreadMgr, taThreadMgr);
 public:
  void Copy_(const ImgProcCallThreadMgr&) {}
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};
