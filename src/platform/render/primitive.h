#pragma once

#include <string>

#include "platform/core/game_object.h"
#include "platform/render/mesh.h"

namespace engine {

enum class PrimitiveType { Cube, Quad };

// A unit mesh centred at the origin. Every face has uv 0..1, upright as seen from -z (where the
// camera is). The cube's -z face is the last triangles, so the renderer (which draws in order,
// without a depth test) shows it on top.
MeshPtr CreatePrimitiveMesh(PrimitiveType type);

// A new object with a MeshFilter holding a fresh primitive mesh and a MeshRenderer with its own
// white "Unlit" material. No collider.
Ref<GameObject> CreatePrimitive(PrimitiveType type, const std::string& name = "");

}  // namespace engine
