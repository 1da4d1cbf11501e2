#pragma once
// VESubSpace: making, re-making and destroying the ODE collision space of an object or a
// space inside the world's space (VEObject and VESpace share this; only VESubSpace.cpp
// knows ODE).

#include "MinMaxInt.h"

class taBase;

namespace ve_subspace {

// a new space (hash or simple) inside parent; null when ODE made none
void* Create(void* parent, bool hash);
void Destroy(void*& space_id);
// the hash levels, when they are usable; reported on owner otherwise
void SetHashLevels(const taBase* owner, void* space_id, const MinMaxInt& levels);

// CreateODE of an object or space s
template <class T> bool CreateFor(T* s) {
  if (s->space_id && s->created_space_type == s->space_type) return true;
  void* wsp = s->GetWorldSpaceID();
  if (s->TestError(!wsp, "CreateODE", "no valid world id -- cannot create space!")) return false;
  if (s->space_id) s->DestroyODE();
  s->space_id = Create(wsp, s->space_type == T::HASH_SPACE);
  if (s->TestError(!s->space_id, "CreateODE", "cannot create space!")) return false;
  s->created_space_type = s->space_type;
  return true;
}

// the first part of Init of an object or space: the space, then its hash levels
template <class T> bool InitFor(T* s) {
  if (!s->space_id || s->created_space_type != s->space_type) s->CreateODE();
  if (!s->space_id) return false;
  if (s->space_type == T::HASH_SPACE) SetHashLevels(s, s->space_id, s->hash_levels);
  return true;
}

}  // namespace ve_subspace
