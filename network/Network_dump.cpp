// What the network adds to the loading of itself: connection blocks that did not fit their
// groups as loaded (see BaseCons_dump.cpp) wait as user data on their units; once the whole
// network is in, it is connected anew and those blocks are read into the new connections.

#include "Network.h"

#include "Layer.h"
#include "Projection.h"
#include "ProjectionSpec.h"
#include "RecvCons.h"
#include "Unit.h"
#include "Unit_Group.h"
#include "DumpFile.h"
#include "taGroup_impl.h"
#include "taMisc.h"
#include "taProject.h"
#include "taUndoMgr.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// a group's connections as a block of its own, to be read back by sending unit
struct Stash {
  Unit* un;
  int idx;   // -1: the bias group
  std::string text;
};

// What an undo record that leaves a network's units out relies on, noted as it is saved:
// the lists it loads back by name (the layers and their groups, each layer's projections,
// the lists from the network up to the record's top) with their elements and names, and
// what the units and connections were made for. The record fits the live network when each
// list still holds those elements in that order, named so that the loader puts each record
// back into its own element, and each layer still has the units and projections it had.
class NetUndoNote : public taUndoMgr::KeptNote {
 public:
  explicit NetUndoNote(Network* net) {
    net_ = net;
    name_ = net->GetName();
    for (taBase* o = net; o && o != taUndoMgr::RecordTop(); o = o->GetOwner()) {
      taBase* own = o->GetOwner();
      if (own && own->GetTypeDef()->IsList()) NoteList(static_cast<taList_impl*>(own), "network", "the project");
    }
    NoteTree(&net->layers, "layer", "network " + name_);
    FOREACH_LEAF(Layer, lay, net->layers) {
      NoteTree(&lay->projections, "projection", "layer " + lay->GetName());
      Shape sh;
      ShapeOf(lay, sh);
      shapes_.push_back(std::move(sh));
    }
  }

  bool Fits(taString& why) const override {
    Network* net = net_.ptr();
    if (!net) {
      why = "network " + name_ + " has been deleted";
      return false;
    }
    const taString of = " of network " + net->GetName();
    for (const ListNote& ln : lists_) {
      std::vector<taString> live;
      live.reserve(ln.els.size());
      int n = 0;
      bool same = true;
      for (int i = 0; i < ln.list->size; ++i) {
        taBase* el = ln.list->FastEl_(i);
        if (!ln.list->IsOwned(el)) continue;
        same = same && n < (int)ln.els.size() && ln.els[n] == el;
        ++n;
        live.push_back(el->GetName());
      }
      if (n != (int)ln.els.size()) {
        why = "the " + taString(ln.el) + "s of " + ln.subject + " were " + taString((int)ln.els.size()) + " then, " +
              taString(n) + " now";
        return false;
      }
      if (!same) {
        why = "the " + taString(ln.el) + "s of " + ln.subject + " are no longer those of the step";
        return false;
      }
      taString clash;
      if (!DumpFile::UndoLoadsInPlace(ln.names, live, clash)) {
        why = "a " + taString(ln.el) + " named " + clash.excerpt() + " now stands at the place of another in " + ln.subject;
        return false;
      }
    }
    size_t k = 0;
    FOREACH_LEAF(Layer, lay, net->layers) {
      // the lists above are as they were: the same layers, in the same order
      Shape now;
      ShapeOf(lay, now);
      const Shape& was = shapes_[k++];
      const taString lnm = "layer " + lay->GetName() + of;
      if (now.units != was.units) {
        why = lnm + " holds " + taString(now.units) + " units, " + taString(was.units) + " then";
        return false;
      }
      if (now.groups != was.groups) {
        why = lnm + " holds " + taString(now.groups) + " unit groups, " + taString(was.groups) + " then";
        return false;
      }
      if (now.unit_type != was.unit_type) {
        why = "the units of " + lnm + " are of another type than then";
        return false;
      }
      if (now.prjns != was.prjns) {
        why = "the projections of " + lnm + " connect otherwise than then";
        return false;
      }
    }
    k = 0;
    FOREACH_LEAF(Layer, sl, net->layers) {
      if (sl->send_prjns.size != shapes_[k++].sends) {
        why = "the projections that layer " + sl->GetName() + of + " sends differ from then";
        return false;
      }
    }
    return true;
  }

  size_t Cost() const override {
    size_t c = sizeof(*this) + shapes_.size() * sizeof(Shape);
    for (const ListNote& ln : lists_) c += sizeof(ln) + ln.els.size() * (sizeof(void*) + sizeof(taString));
    for (const Shape& sh : shapes_) c += sh.prjns.size() * sizeof(intptr_t);
    return c;
  }

 private:
  struct ListNote {
    const taList_impl* list;
    const char* el;        // what its elements are, for a message
    taString subject;      // what holds it
    std::vector<const taBase*> els;   // compared, never followed
    std::vector<taString> names;
  };
  // what a layer's units and connections were made for
  struct Shape {
    int units = 0, groups = 0, sends = 0;
    const TypeDef* unit_type = nullptr;
    std::vector<intptr_t> prjns;
  };

  static void ShapeOf(Layer* lay, Shape& sh) {
    sh.units = lay->units.leaves;
    sh.groups = lay->units.gp.size;
    sh.unit_type = lay->units.el_typ;
    sh.sends = lay->send_prjns.size;
    sh.prjns.clear();
    FOREACH_LEAF(Projection, p, lay->projections) {
      for (intptr_t v : {(intptr_t)p->from.ptr(), (intptr_t)p->recv_idx, (intptr_t)p->send_idx, (intptr_t)p->con_type,
                         (intptr_t)p->recvcons_type, (intptr_t)p->sendcons_type, (intptr_t)p->projected})
        sh.prjns.push_back(v);
    }
  }
  void NoteList(const taList_impl* l, const char* el, const taString& subject) {
    ListNote ln{l, el, subject, {}, {}};
    for (int i = 0; i < l->size; ++i) {
      taBase* e = l->FastEl_(i);
      if (!l->IsOwned(e)) continue;
      ln.els.push_back(e);
      ln.names.push_back(e->GetName());
    }
    lists_.push_back(std::move(ln));
  }
  // a group's own elements, its sub-groups and theirs
  void NoteTree(taGroup_impl* g, const char* el, const taString& subject) {
    NoteList(g, el, subject);
    if (g->gp.size == 0) return;
    NoteList(&g->gp, "group", subject);
    for (int i = 0; i < g->gp.size; ++i) NoteTree(g->gp.FastEl(i), el, subject);
  }

  taSmartRefT<Network> net_;
  taString name_;
  std::vector<ListNote> lists_;
  std::vector<Shape> shapes_;
};

}  // namespace

void Network::NoteUndoKept() {
  if (taUndoMgr::RecordTop()) taUndoMgr::NoteKept(std::make_unique<NetUndoNote>(this));
}

// What the flat table, the per-thread rows, the connection blocks and the units' specs were
// made for. An undo record that leaves the units out (a layer move, a spec edit) brings back
// none of it unless a layer's geometry, units, specs or projections differ.
void Network::StructSig(std::vector<intptr_t>& sig) {
  sig.clear();
  auto put = [&sig](auto v) { sig.push_back((intptr_t)v); };
  put(NetinPerPrjn());
  put(NThreadTasks());
  put(threads.interleave);
  put(threads.ignore_lay_sync);
  put(layers.leaves);
  FOREACH_LEAF(Layer, lay, layers) {
    put(lay);
    put(lay->lesioned());
    put(lay->units.leaves);
    put(lay->units.gp.size);
    put(lay->units.el_typ);
    put(lay->unit_groups);
    put(lay->virt_groups);
    for (const XYNGeom* g : {&lay->un_geom, &lay->gp_geom, &lay->flat_geom}) {
      put(g->x);
      put(g->y);
      put(g->n);
    }
    put(lay->unit_spec.SPtr());
    put(lay->send_prjns.size);
    put(lay->projections.leaves);
    FOREACH_LEAF(Projection, p, lay->projections) {
      put(p);
      put(p->from.ptr());
      put(p->off);
      put(p->spec.SPtr());
      put(p->con_spec.SPtr());
      put(p->con_type);
      put(p->recvcons_type);
      put(p->sendcons_type);
      put(p->recv_idx);
      put(p->send_idx);
      put(p->projected);
    }
  }
}

void Network::TakeUndoSnap() {
  undo_snap_.valid = true;
  undo_snap_.gen = struct_gen;
  undo_snap_.unit_loads = unit_loads;
  undo_snap_.n_units = n_units;
  undo_snap_.n_cons = n_cons;
  undo_snap_.max_prjns = max_prjns;
  StructSig(undo_snap_.sig);
}

// true when the state saved just before this undo load (the redo record) had the structure
// the load left, no unit was loaded since and nothing rebuilt the table in between
bool Network::UndoKeptStructure() {
  const UndoStructSnap& s = undo_snap_;
  if (!s.valid || s.gen != struct_gen || s.unit_loads != unit_loads) return false;
  std::vector<intptr_t> now;
  now.reserve(s.sig.size());
  StructSig(now);
  return now == s.sig;
}

void Network::Dump_Load_post() {
  inherited::Dump_Load_post();
  if (taMisc::is_undo_loading && !old_cons_pending && UndoKeptStructure()) {
    // the units, their connections and the flat table are as they were: only the counts
    // the record brought back are those of its own time
    undo_snap_.valid = false;
    n_units = undo_snap_.n_units;
    n_cons = undo_snap_.n_cons;
    max_prjns = undo_snap_.max_prjns;
    small_batch_n_eff = small_batch_n > 0 ? small_batch_n : 1;
    ClearNetFlag(SAVE_UNITS_FORCE);
    CheckSpecs();   // a spec edited in place, a pointer changed without its push
    // what others built from the units and the specs (a send plan's scales) is made again,
    // as after any load: only the network's own walks over its units are spared
    ++struct_gen;
    return;
  }
  undo_snap_.valid = false;
  // the projections of an undo load leave the forced push of their con specs to here, as
  // only here is it known whether their groups can have changed; units an undo made again
  // (a redo of a rebuild) have no spec until it is pushed to them, whatever it was before
  if (taMisc::is_undo_loading) UpdateAllSpecs(true);
  if (old_cons_pending) {
    // reading the put-off blocks connects the network, which runs its projections' own code:
    // a user who would not have it run gets the network unbuilt
    std::vector<taString> code;
    ConnectCode(code);
    taProject* prj = taProject::ProjectOf(this);
    if (!code.empty() && prj && !prj->LoadMayRunCode()) {
      RemoveUnits();
      old_cons_pending = false;
    }
  }
  if (old_cons_pending) {
    // connecting anew re-makes every group: the groups that were read directly keep their
    // values through a block of their own, read back like the put-off ones
    std::vector<Stash> keep;
    FOREACH_LEAF(Layer, lay, layers) {
      FOREACH_LEAF(Unit, un, lay->units) {
        for (int i = -1; i < un->recv.size; ++i) {
          if (i >= 0 && un->HasUserData("OldLoadCons_" + taString(i))) continue;
          RecvCons* cg = i < 0 ? &un->bias : un->recv.FastEl(i);
          if (cg->size == 0) continue;
          std::ostringstream os;
          cg->Dump_Save_Cons(os, 0);
          keep.push_back({un, i, os.str()});
        }
      }
    }
    Connect();
    for (const Stash& s : keep) {
      RecvCons* cg = s.idx < 0 ? &s.un->bias : s.un->recv.SafeEl(s.idx);
      if (!cg) continue;
      std::istringstream is(s.text);
      cg->Dump_Load_Cons(is, true);
    }
    FOREACH_LEAF(Layer, rl, layers) {
      FOREACH_LEAF(Unit, ru, rl->units) {
        for (int i = 0; i < ru->recv.size; ++i) ru->recv.FastEl(i)->Dump_Load_Old_Cons(ru, i);
      }
    }
    old_cons_pending = false;
  }
  // the groups read got their arrays one by one: each side of a projection into one block,
  // as a built network has them (the values stay)
  FOREACH_LEAF(Layer, lay, layers) {
    FOREACH_LEAF(Projection, p, lay->projections) {
      if (ProjectionSpec* ps = p->GetPrjnSpec()) ps->PackBlocks(p);
    }
  }
  ClearNetFlag(SAVE_UNITS_FORCE);
  // the units' saved connection counts were added to by the connections made while
  // loading: count them again, then the flat table and per-thread buffers
  UpdtAfterNetMod();
  // units are saved without their spec pointers: give them their specs now, so that a
  // network loaded without a build (NO_BUILD, a network file, units an undo made again)
  // computes at once
  CheckSpecs();
  if (taMisc::is_undo_loading) return;
  cons_loaded = n_cons > 0;
  if (cons_loaded) weights_fresh = false;
  cons_need_init = false;
}

int Network::Dump_Save_impl(std::ostream& strm, taBase* par, int indent) {
  if (taMisc::is_undo_saving) {
    taBase* own = tabMisc::cur_undo_save_owner;
    taBase* mod = tabMisc::cur_undo_mod_obj;
    bool concerns = (own && (own == this || IsChildOf(own))) || (mod && (mod == this || mod->IsChildOf(this)));
    if (!concerns && par) {
      if (taMisc::undo) taMisc::Info("NOT saving for Undo network named:", GetName());
      // the loader keeps this network as it is, at its place
      DumpFile::SaveKeptPlace(strm, this, indent);
      return 1;
    }
    if (taMisc::undo) taMisc::Info("YES saving for Undo network named:", GetName());
  }
  return inherited::Dump_Save_impl(strm, par, indent);
}

bool Network::UndoSavesUnits() const {
  const taBase* mod = tabMisc::cur_undo_mod_obj;
  if (!taMisc::is_undo_saving || !mod) return false;
  // the network itself removed or moved within its list
  if (mod != this && IsChildOf(mod)) return true;
  // a method that may change anything in it (Build, Init_Weights, a lesion)
  if (tabMisc::cur_undo_deep && (mod == this || mod->IsChildOf(this))) return true;
  if (!mod->IsChildOf(this)) return false;
  for (const taBase* o = mod; o && o != this; o = o->GetOwner()) {
    if (o->InheritsFrom(Unit::StatTypeDef()) || o->InheritsFrom(Unit_Group::StatTypeDef())) return true;
  }
  // a layer or projection made, removed or moved changes the connections of other layers too
  return mod->GetTypeDef()->IsList() && (mod == &layers || mod->IsChildOf(&layers));
}

bool Network::TrainedUnitsUnsaved() {
  if (epoch <= 0 || HasNetFlag(SAVE_UNITS_FORCE)) return false;
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->units.leaves > 0 && !lay->units.Dump_QuerySaveChildren()) return true;
  }
  return false;
}

int Network::Dump_Save_Value(std::ostream& strm, int indent) {
  if (taMisc::is_undo_saving) TakeUndoSnap();
  if (UndoSavesUnits() && !HasNetFlag(SAVE_UNITS_FORCE)) {
    SetNetFlag(SAVE_UNITS_FORCE);
    int rval = Dump_Save_Value(strm, indent);
    ClearNetFlag(SAVE_UNITS_FORCE);
    return rval;
  }
  // the record leaves the units out: its undo must find them as they are now
  if (taMisc::is_undo_saving && !HasNetFlag(SAVE_UNITS_FORCE)) NoteUndoKept();
  if (!taMisc::is_undo_saving) {
    TestWarning(TrainedUnitsUnsaved(), "Save", "network", GetName(), "has been trained (epoch", taString(epoch) + ")",
                "but its units are not saved with the project, so its trained weights will be lost",
                "-- to keep them, set the network's SAVE_UNITS flag before saving, or save the weights",
                "to a file (SaveWeights)");
  }
  return inherited::Dump_Save_Value(strm, indent);
}
