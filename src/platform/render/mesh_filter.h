#pragma once

#include "platform/core/component.h"
#include "platform/render/mesh.h"

namespace engine {

// The mesh a MeshRenderer on the same object draws. Copies share the mesh.
class MeshFilter : public Cloneable<MeshFilter> {
 public:
  MeshPtr mesh;
};

}  // namespace engine
