#include "platform/ui/raw_image.h"

namespace engine {

void RawImage::PopulateMesh(Mesh& mesh, const Rect& r, const Vector4& c) {
  Vector2 uvMin(uvRect.x, uvRect.y);
  AddQuad(mesh, r.min(), r.max(), uvMin, uvMin + Vector2(uvRect.z, uvRect.w), c);
}

}  // namespace engine
