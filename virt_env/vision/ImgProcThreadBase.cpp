/*
 * Runs a processor method over horizontal bands of an image, one band per task. The manager stores
 * the bound method in its tasks and starts them; a running task finds its processor through two
 * ownership steps, task to manager to processor, and passes its task_id, which ThreadRows turns
 * into a row range. The split follows the number of tasks, so that count must not change during a
 * run.
 */
#include "ImgProcThreadBase.h"
#include "ImgProcCallTask.h"
#include "ImgProcCallThreadMgr.h"
#include "TypeRegRef.h"

#include <algorithm>

TA_TYPE_REG(ImgProcThreadBase, taNBase,
            "base class for image-processing code that uses threading -- defines a basic interface for thread "
            "calls to deploy filtering or other intensive computations",
            "VIRT_BASE CAT_Image") {
  reg.Member(&ImgProcThreadBase::threads, "threads", "CAT_Threads", "parallel threading of image processing computation");
  RegRefMethod(reg, &ImgProcThreadBase::GetThread2DGeom, "GetThread2DGeom", "",
               "get start and end coords for a given thread to process, based on total 2d geometry -- total number of "
               "threads guaranteed to be an even number!",
               {"thr_no", "geom", "start", "end"});
}

TA_TYPE_REG(ImgProcCallThreadMgr, taThreadMgr,
            "thread manager for ImgProcCall tasks -- manages threads and tasks, and coordinates threads running the tasks",
            "CAT_Thread INLINE") {}

TA_TYPE_REG(ImgProcCallTask, taTask, "task for image processing calls", "TOKENS CAT_Thread") {}

void ImgProcThreadBase::ThreadRows(int thr_no, int rows, int& st, int& ed) const {
  const int n = threads.tasks.size > 0 ? threads.tasks.size : (threads.n_threads > 0 ? threads.n_threads : 1);
  const float step = (float)rows / (float)n;
  st = (int)((float)thr_no * step);
  // Both edges use the same formula, so bands meet: 10 rows on 4 tasks give step 2.5 and bands
  // 0-2, 2-5, 5-7, 7-10. Ending the last at rows keeps rounding from losing one.
  ed = (thr_no == n - 1) ? rows : (int)((float)(thr_no + 1) * step);
}

bool ImgProcThreadBase::GetThread2DGeom(int thr_no, const taVector2i& geom, taVector2i& start, taVector2i& end) {
  start.SetXY(0, 0);
  end.SetXY(geom.x, geom.y);
  ThreadRows(thr_no, geom.y, start.y, end.y);
  return true;
}

void ImgProcCallThreadMgr::Initialize() { task_type = ImgProcCallTask::StatTypeDef(); }

ImgProcThreadBase* ImgProcCallThreadMgr::img_proc() const { return GetMyOwner<ImgProcThreadBase>(); }

void ImgProcCallThreadMgr::InitAll() {
  // One thread fewer than tasks, since the caller runs task 0 itself.
  if (tasks.size == n_threads && threads.size == n_threads - 1) return;
  taThreadMgr::InitAll();
}

void ImgProcCallThreadMgr::Run(const ImgProcMethCall& meth_call) { RunOf(meth_call, tasks.size > 0 ? tasks.size : n_threads); }

void ImgProcCallThreadMgr::RunOf(const ImgProcMethCall& meth_call, int n_run) {
  if (TestError(!meth_call.IsValid(), "Run", "no processor method to call")) return;
  if (TestError(!img_proc(), "Run", "the thread manager does not belong to an image processor")) return;
  if (tasks.size < 1) InitAll();
  n_run = std::clamp(n_run, 1, tasks.size);
  for (int i = 0; i < n_run; ++i) static_cast<ImgProcCallTask*>(tasks.FastEl(i))->meth_call = meth_call;
  if (n_run == tasks.size) {
    taThreadMgr::Run();
    return;
  }
  RunThreadsOf(n_run);
  if (!IsRunning()) return;
  // The caller works on its band beside the pool, then waits for the others.
  RunTask0();
  SyncThreads();
}

void ImgProcCallThreadMgr::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // For example, 5 becomes 4 and 3 becomes 2; zero or a negative count becomes 1 below.
  if (n_threads > 1 && n_threads % 2 == 1) n_threads -= 1;
  if (n_threads < 2) n_threads = 1;
}

ImgProcCallThreadMgr* ImgProcCallTask::mgr() const { return GetMyOwner<ImgProcCallThreadMgr>(); }

void ImgProcCallTask::run() {
  ImgProcCallThreadMgr* m = mgr();
  ImgProcThreadBase* p = m ? m->img_proc() : nullptr;
  if (p && meth_call.IsValid()) meth_call.call(p, task_id);
}
