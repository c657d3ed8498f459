/*
 * Draws a texture over the rect, as one quad when the corners are square and otherwise as a
 * triangle fan with a fading rim. The rounded path writes vertices and indices itself, in a fixed
 * layout: the centre first, then an inner and an outer vertex for each outline point. The index
 * loop relies on that order.
 */
#include "platform/ui/raw_image.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr int kCornerSegments = 8;
}  // namespace

void RawImage::PopulateMesh(Mesh& mesh, const Rect& r, const Vector4& c) {
  const Vector2 uvMin(uvRect.x, uvRect.y), uvSize(uvRect.z, uvRect.w);
  const float radius = std::min(cornerRadius, 0.5f * std::min(r.width, r.height));
  // Past this point both sides of the rect are positive, so uvAt can divide by them.
  if (radius <= 0) {
    AddQuad(mesh, r.min(), r.max(), uvMin, uvMin + uvSize, c);
    return;
  }
  // A fan from the centre to the rounded outline, then a ring from it to an outline
  // kCornerFeather further out whose vertices are transparent: the smoothed edge.
  auto uvAt = [&](Vector2 p) {
    // The outer outline lies up to half a feather outside the rect; clamping keeps its uv within
    // uvRect.
    const Vector2 t((std::clamp(p.x, r.x, r.xMax()) - r.x) / r.width,
                    (std::clamp(p.y, r.y, r.yMax()) - r.y) / r.height);
    return uvMin + t * uvSize;
  };
  // The feather straddles the true edge: radius 10 gives 9.25 and 10.75.
  const float inner = std::max(0.0f, radius - 0.5f * kCornerFeather);
  const float outer = radius + 0.5f * kCornerFeather;
  const Vector2 centres[4] = {{r.xMax() - radius, r.yMax() - radius},
                              {r.xMax() - radius, r.y + radius},
                              {r.x + radius, r.y + radius},
                              {r.x + radius, r.yMax() - radius}};
  // Same colour with zero alpha, so only the opacity fades across the rim.
  const Vector4 clear(c.x, c.y, c.z, 0);
  auto base = static_cast<uint32_t>(mesh.vertices.size());
  auto add = [&](Vector2 p, const Vector4& color) {
    mesh.vertices.emplace_back(p.x, p.y, 0);
    mesh.uv.push_back(uvAt(p));
    mesh.colors.push_back(color);
  };
  add(r.center(), c);
  // Clockwise from the top edge's right end, as AddQuad winds.
  constexpr float kQuarter = 1.57079632679f;
  for (int corner = 0; corner < 4; ++corner)
    for (int s = 0; s <= kCornerSegments; ++s) {
      // Each corner sweeps a quarter turn down from where the last ended: 90 to 0 degrees, 0 to
      // -90, and so on, matching the order of centres.
      const float a = kQuarter * (1 - corner) - kQuarter * s / kCornerSegments;
      const Vector2 dir(std::cos(a), std::sin(a));
      add(centres[corner] + dir * inner, c);
      add(centres[corner] + dir * outer, clear);
    }
  if (mesh.submeshes.empty()) mesh.submeshes.emplace_back();
  auto& tris = mesh.submeshes[0];
  const uint32_t n = 4 * (kCornerSegments + 1);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t in0 = base + 1 + 2 * i, out0 = in0 + 1;
    // The modulo joins point 35 back to point 0. Steps from one corner's last point to the next
    // corner's first form the straight sides.
    const uint32_t in1 = base + 1 + 2 * ((i + 1) % n), out1 = in1 + 1;
    tris.insert(tris.end(), {base, in0, in1, in0, out0, out1, in0, out1, in1});
  }
}

}  // namespace engine
