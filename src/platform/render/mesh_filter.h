#pragma once

#include "platform/core/component.h"
#include "platform/core/uncopied.h"
#include "platform/render/mesh.h"

namespace engine {

// The mesh a MeshRenderer on the same object draws. Copies share the mesh.
class MeshFilter : public Cloneable<MeshFilter> {
 public:
  // As it is: shared with every copy of this object (and anyone else holding it).
  MeshPtr mesh;

  // This filter's own instance of the mesh, copied from `mesh` on the first call and held in
  // `mesh` from then on; edits to it touch no other filter. A copy of the object shares the
  // instance until it asks for its own, and a new `mesh` is copied again on the next call.
  // Null while `mesh` is.
  MeshPtr ownMesh();

 private:
  Uncopied<std::weak_ptr<Mesh>> own_;  // weak: a later mesh at the same address is not ours
};

}  // namespace engine
