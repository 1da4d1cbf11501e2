// Network: construction operations (layers, layer groups, projections), spec lookup,
// replacement and updates, layout entries and layer distances. Wizards and programs build
// networks through these; callers then rebuild with Build or Connect.

#include "Network.h"

#include "ConSpec.h"
#include "FullPrjnSpec.h"
#include "Layer.h"
#include "LayerSpec.h"
#include "Projection.h"
#include "ProjectionSpec.h"
#include "UnitSpec.h"
#include "int_Array.h"

bool Network::nw_itm_def_arg = false;

// ---------------------------------------------------------------- layers

Layer* Network::NewLayer() { return layers.NewEl(1, nullptr); }

Layer* Network::FindLayer(const taString& nm) { return layers.FindLeafName(nm); }

Layer* Network::FindMakeLayer(const taString& nm, TypeDef* td, bool& nw_itm, const taString& alt_nm) {
  return layers.FindMakeLayer(nm, td, nw_itm, alt_nm);
}

Layer_Group* Network::FindMakeLayerGroup(const taString& nm, TypeDef* td, bool& nw_itm, const taString& alt_nm) {
  return layers.FindMakeLayerGroup(nm, td, nw_itm, alt_nm);
}

bool Network::RemoveLayer(const taString& nm) { return layers.RemoveName(nm); }

// ---------------------------------------------------------------- projections

namespace {

// A null spec matches whatever the projection has. A given one must be the very same object:
// another spec with equal settings does not match.
bool PrjnSpecMatches(const Projection* p, const ProjectionSpec* ps) { return !ps || p->GetPrjnSpec() == ps; }
bool ConSpecMatches(const Projection* p, const ConSpec* cs) { return !cs || p->GetConSpec() == cs; }

// two full projection specs lay out the same connections, so either will do
bool PrjnSpecMatchesFull(const Projection* p, const ProjectionSpec* ps) {
  if (PrjnSpecMatches(p, ps)) return true;
  const ProjectionSpec* own = p->GetPrjnSpec();
  // ps cannot be null here, since a null one has matched above; the projection's own spec can be,
  // and then there is no match
  return own && ps->InheritsFrom(FullPrjnSpec::StatTypeDef()) && own->InheritsFrom(FullPrjnSpec::StatTypeDef());
}

// gives a found or new projection its sending layer and the specs that are given
void SetUpPrjn(Projection* p, Layer* send, ProjectionSpec* ps, ConSpec* cs) {
  // specs that are not given leave the projection with those it has, which for a reused one are
  // its earlier specs
  p->SetCustomFrom(send);
  if (ps) p->spec.SetSpec(ps);
  if (cs) {
    // the connection type goes in first, so the projection already has the type the spec asks for
    // when it receives that spec
    if (cs->min_obj_type) p->SetConType(cs->min_obj_type);
    p->con_spec.SetSpec(cs);
  }
}

// The counterpart of SetUpPrjn for a layer that sends to itself. It sets the source fields
// directly and so announces the change itself at the end, after the specs are in; the connection
// type is left as it is.
void SetUpSelfPrjn(Projection* p, Layer* recv, ProjectionSpec* ps, ConSpec* cs) {
  p->from_type = Projection::SELF;
  p->from.set(recv);
  if (ps) p->spec.SetSpec(ps);
  if (cs) p->con_spec.SetSpec(cs);
  p->SigEmitUpdated();
}

}  // namespace

// Only the first projection from send is looked at. If it matches it is returned untouched; if
// not, it is given the requested specs in place of its own, and nw_itm stays false because nothing
// was made. To keep several projections between the same two layers, use FindMakePrjnAdd.
Projection* Network::FindMakePrjn(Layer* recv, Layer* send, ProjectionSpec* ps, ConSpec* cs, bool& nw_itm) {
  nw_itm = false;
  if (TestError(!recv || !send, "FindMakePrjn", "the receiving and the sending layer must both be given"))
    return nullptr;
  Projection* use = nullptr;
  for (int i = 0; i < recv->projections.leaves; ++i) {
    Projection* p = recv->projections.Leaf(i);
    if (p->from.ptr() != send) continue;
    if (PrjnSpecMatches(p, ps) && ConSpecMatches(p, cs)) return p;
    use = p;   // the first one from send is given the requested specs
    break;
  }
  if (!use) {
    use = recv->projections.NewEl(1, nullptr);
    if (!use) return nullptr;
    nw_itm = true;
  }
  SetUpPrjn(use, send, ps, cs);
  return use;
}

// Looks through all the projections from send and never changes one that exists: without a match
// it adds another beside them. As two full projection specs count as equal, the projection
// returned may hold a full spec other than ps.
Projection* Network::FindMakePrjnAdd(Layer* recv, Layer* send, ProjectionSpec* ps, ConSpec* cs, bool& nw_itm) {
  nw_itm = false;
  if (TestError(!recv || !send, "FindMakePrjnAdd", "the receiving and the sending layer must both be given"))
    return nullptr;
  for (int i = 0; i < recv->projections.leaves; ++i) {
    Projection* p = recv->projections.Leaf(i);
    if (p->from.ptr() == send && PrjnSpecMatchesFull(p, ps) && ConSpecMatches(p, cs)) return p;
  }
  Projection* nw = recv->projections.NewEl(1, nullptr);
  if (!nw) return nullptr;
  nw_itm = true;
  SetUpPrjn(nw, send, ps, cs);
  return nw;
}

// Works as FindMakePrjn does, with recv as its own sender, except that nw_itm is also set when an
// existing projection is reused with other specs. It is false only for an exact match or a
// failure.
Projection* Network::FindMakeSelfPrjn(Layer* recv, ProjectionSpec* ps, ConSpec* cs, bool& nw_itm) {
  nw_itm = false;
  if (TestError(!recv, "FindMakeSelfPrjn", "the receiving layer must be given")) return nullptr;
  Projection* use = nullptr;
  for (int i = 0; i < recv->projections.leaves; ++i) {
    Projection* p = recv->projections.Leaf(i);
    if (p->from.ptr() != recv) continue;
    if (PrjnSpecMatches(p, ps) && ConSpecMatches(p, cs)) return p;
    use = p;   // reused with other specs: it must be connected anew, as a new one would
    break;
  }
  if (!use) use = recv->projections.NewEl(1, nullptr);
  if (!use) return nullptr;
  nw_itm = true;
  SetUpSelfPrjn(use, recv, ps, cs);
  return use;
}

// Adds a projection unless one matches exactly. The projection spec is compared by identity here,
// so two different full specs give two self projections, where FindMakePrjnAdd would settle for
// the first.
Projection* Network::FindMakeSelfPrjnAdd(Layer* recv, ProjectionSpec* ps, ConSpec* cs, bool& nw_itm) {
  nw_itm = false;
  if (TestError(!recv, "FindMakeSelfPrjnAdd", "the receiving layer must be given")) return nullptr;
  for (int i = 0; i < recv->projections.leaves; ++i) {
    Projection* p = recv->projections.Leaf(i);
    if (p->from.ptr() == recv && PrjnSpecMatches(p, ps) && ConSpecMatches(p, cs)) return p;
  }
  Projection* nw = recv->projections.NewEl(1, nullptr);
  if (!nw) return nullptr;
  nw_itm = true;
  SetUpSelfPrjn(nw, recv, ps, cs);
  return nw;
}

bool Network::RemovePrjn(Layer* recv, Layer* send, ProjectionSpec* ps, ConSpec* cs) {
  if (TestError(!recv, "RemovePrjn", "the receiving layer must be given")) return false;
  // Searched from the end, and one projection at most is removed per call: of several matches the
  // last goes first. Null specs match any, so giving only the layers removes the last projection
  // between them.
  for (int i = recv->projections.leaves - 1; i >= 0; --i) {
    Projection* p = recv->projections.Leaf(i);
    if (p->from.ptr() == send && PrjnSpecMatchesFull(p, ps) && ConSpecMatches(p, cs))
      return recv->projections.RemoveLeafEl(p);
  }
  return false;
}

void Network::SetProjectionDefaultTypes(Projection* prjn) {
  // only the type of the spec pointer is set here; no spec is looked up or made
  if (prjn) prjn->spec.type = FullPrjnSpec::StatTypeDef();
}

// ---------------------------------------------------------------- specs

BaseSpec_Group* Network::FindMakeSpecGp(const taString& nm, bool& nw_itm) {
  nw_itm = false;
  taGroup_impl* g = specs.gp.FindName(nm);
  if (g) {
    // a group of that name but of another kind gives null, and no second group with the same name
    // is made
    return g->InheritsFrom(BaseSpec_Group::StatTypeDef()) ? static_cast<BaseSpec_Group*>(g) : nullptr;
  }
  g = specs.NewGp(1, nullptr, "(default name)");
  if (!g) return nullptr;
  g->SetName(nm);
  // sent after the name is set, so that listeners see the group under its final name
  g->SigEmitUpdated();
  nw_itm = true;
  return g->InheritsFrom(BaseSpec_Group::StatTypeDef()) ? static_cast<BaseSpec_Group*>(g) : nullptr;
}

BaseSpec* Network::FindMakeSpec(const taString& nm, TypeDef* td, bool& nw_itm) {
  return specs.FindMakeSpec(nm, td, nw_itm, taString());
}

BaseSpec* Network::FindSpecName(const taString& nm) {
  BaseSpec* rval = specs.FindSpecName(nm);
  // the error is only reported: callers still get null and must check for it
  TestError(!rval, "FindSpecName", "could not find spec named:", nm);
  return rval;
}

BaseSpec* Network::FindSpecType(TypeDef* td) {
  BaseSpec* rval = specs.FindSpecType(td);
  TestError(!rval, "FindSpecType", "could not find spec of type:", td ? td->name : taString("NULL"));
  return rval;
}

bool Network::UpdateUnitSpecs(bool force) {
  // a failure is remembered but does not end the loop, so the layers after it are updated too
  bool rval = true;
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->UpdateUnitSpecs(force)) rval = false;
  }
  return rval;
}

bool Network::UpdateConSpecs(bool force) {
  bool rval = true;
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->UpdateConSpecs(force)) rval = false;
  }
  return rval;
}

bool Network::UpdateAllSpecs(bool force) {
  const bool us = UpdateUnitSpecs(force);
  const bool cs = UpdateConSpecs(force);   // runs even when the unit specs failed
  return us && cs;
}

// Returns the sum of what the layers report. Lesioned layers are passed over and keep the old
// spec; the three methods below follow the same rule.
int Network::ReplaceUnitSpec(UnitSpec* old_sp, UnitSpec* new_sp) {
  int n = 0;
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) n += lay->ReplaceUnitSpec(old_sp, new_sp);
  }
  return n;
}

int Network::ReplaceConSpec(ConSpec* old_sp, ConSpec* new_sp) {
  int n = 0;
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) n += lay->ReplaceConSpec(old_sp, new_sp);
  }
  return n;
}

int Network::ReplacePrjnSpec(ProjectionSpec* old_sp, ProjectionSpec* new_sp) {
  int n = 0;
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) n += lay->ReplacePrjnSpec(old_sp, new_sp);
  }
  return n;
}

int Network::ReplaceLayerSpec(LayerSpec* old_sp, LayerSpec* new_sp) {
  int n = 0;
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) n += lay->ReplaceLayerSpec(old_sp, new_sp);
  }
  return n;
}

// Switches the users of old_sp to new_sp, then does the same for their child specs through
// ReplaceSpecs_Gp, which calls back here for each pair. The specs themselves stay where they are
// in the spec tree. The counts of the single replacements are dropped.
void Network::ReplaceSpecs(BaseSpec* old_sp, BaseSpec* new_sp) {
  if (TestError(!old_sp || !new_sp, "ReplaceSpecs", "both the old and the new spec must be given")) return;
  // the spec kind is the old spec's; a new spec of another kind cannot stand in for it
  TypeDef* kind = nullptr;
  if (old_sp->InheritsFrom(UnitSpec::StatTypeDef())) kind = UnitSpec::StatTypeDef();
  else if (old_sp->InheritsFrom(ConSpec::StatTypeDef())) kind = ConSpec::StatTypeDef();
  else if (old_sp->InheritsFrom(ProjectionSpec::StatTypeDef())) kind = ProjectionSpec::StatTypeDef();
  else if (old_sp->InheritsFrom(LayerSpec::StatTypeDef())) kind = LayerSpec::StatTypeDef();
  // Checked before the casts below, which rely on it. A mismatch ends this branch with its
  // children, while the caller's loop goes on with the next pair. For a spec of none of the four
  // kinds there is no check and no replacement, and only its children are visited.
  if (kind && TestError(!new_sp->InheritsFrom(kind), "ReplaceSpecs", "new spec:", new_sp->GetName(),
                        "is not a kind of", kind->name, "as the old spec:", old_sp->GetName(), "is"))
    return;
  if (kind == UnitSpec::StatTypeDef())
    ReplaceUnitSpec(static_cast<UnitSpec*>(old_sp), static_cast<UnitSpec*>(new_sp));
  else if (kind == ConSpec::StatTypeDef())
    ReplaceConSpec(static_cast<ConSpec*>(old_sp), static_cast<ConSpec*>(new_sp));
  else if (kind == ProjectionSpec::StatTypeDef())
    ReplacePrjnSpec(static_cast<ProjectionSpec*>(old_sp), static_cast<ProjectionSpec*>(new_sp));
  else if (kind == LayerSpec::StatTypeDef())
    ReplaceLayerSpec(static_cast<LayerSpec*>(old_sp), static_cast<LayerSpec*>(new_sp));
  ReplaceSpecs_Gp(old_sp->children, new_sp->children);
}

// Children are paired by position, not by name, so both groups should list their specs in the same
// order. With three old children and two new ones, the first two pairs are replaced and the users
// of the third keep it.
void Network::ReplaceSpecs_Gp(const BaseSpec_Group& old_spg, BaseSpec_Group& new_spg) {
  taLeafItr oi, ni;
  BaseSpec* os = old_spg.FirstEl(oi);
  BaseSpec* ns = new_spg.FirstEl(ni);
  while (os && ns) {
    ReplaceSpecs(os, ns);
    os = old_spg.NextEl(oi);
    ns = new_spg.NextEl(ni);
  }
}

// ---------------------------------------------------------------- layout (the cleanup and the size
// update are in Network.cpp)

void Network::LayerPos_GridLayout_2d(int x_space, int y_space, int gp_grid_x, int lay_grid_x) {
  // must be matched by the closing call below on every path, so do not return in between
  StructUpdate(true);
  layers.LayerPos_GridLayout_2d(x_space, y_space, gp_grid_x, lay_grid_x);
  UpdateMaxDispSize();
  StructUpdate(false);
}

void Network::LayerPos_GridLayout_3d(int x_space, int y_space, int z_size, int gp_grid_x, int lay_grid_x) {
  StructUpdate(true);
  layers.LayerPos_GridLayout_3d(x_space, y_space, z_size, gp_grid_x, lay_grid_x);
  StructUpdate(false);
}

// Closes the gaps between layer heights while keeping their order: absolute heights 0, 5 and 9
// become 0, 1 and 2.
void Network::LayerZPos_Unitize() {
  int_Array zs;
  {
    FOREACH_LEAF(Layer, lay, layers) {
      taVector3i p;
      lay->GetAbsPos(p);
      // each height is entered once, so layers at the same height share a rank and stay level
      zs.AddUnique(p.z);
    }
  }
  // the index of a height serves as its rank below, which holds only once the list is sorted
  zs.Sort();
  // each layer is put at the rank of its absolute height; its own z is relative to the
  // groups around it, so their offsets come off (a group's size update then normalises
  // the group's own z)
  FOREACH_LEAF(Layer, lay, layers) {
    taVector3i p;
    lay->GetAbsPos(p);
    const int offset = p.z - lay->pos.z;
    // For example, with heights 0, 5 and 9, a layer at absolute 5 with its own z at 2 has an
    // offset of 3. Its rank is 1, so its z becomes 1 - 3 = -2, which puts it at absolute height 1.
    lay->pos.z = zs.FindEl(p.z) - offset;
  }
  UpdateMaxDispSize();
}

// ---------------------------------------------------------------- distances

void Network::Compute_LayerDistances() {
  // All distances are cleared before the first one is propagated, as propagation writes to layers
  // other than the one it starts from. A layer that no propagation reaches stays at -1; a lesioned
  // layer is not reset.
  FOREACH_LEAF(Layer, lay, layers) {
    if (lay->lesioned()) continue;
    lay->dist.fm_input = -1;
    lay->dist.fm_output = -1;
  }
  FOREACH_LEAF(Layer, inl, layers) {
    if (inl->lesioned() || inl->layer_type != Layer::INPUT) continue;
    // the starting layer must have its 0 before the propagation that counts on from it
    inl->dist.fm_input = 0;
    inl->PropagateInputDistance();
  }
  FOREACH_LEAF(Layer, outl, layers) {
    // target layers count as outputs too, so each layer of either type is a starting point at
    // distance 0
    if (outl->lesioned() || (outl->layer_type != Layer::TARGET && outl->layer_type != Layer::OUTPUT)) continue;
    outl->dist.fm_output = 0;
    outl->PropagateOutputDistance();
  }
}

void Network::Compute_PrjnDirections() {
  // the distances of the whole network are renewed first, so that no layer works out its
  // directions beside stale ones
  Compute_LayerDistances();
  FOREACH_LEAF(Layer, lay, layers) {
    if (!lay->lesioned()) lay->Compute_PrjnDirections();
  }
}
