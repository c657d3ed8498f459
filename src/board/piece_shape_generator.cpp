#include "board/piece_shape_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include "board/game_config.h"

namespace {

constexpr int kGrid = board_geometry::kTemplateGrid;
using Vec = glm::dvec2;

// Our own generator, so the shapes never depend on the standard library's distributions.
class EdgeRng {
 public:
  explicit EdgeRng(uint64_t seed) : state_(seed) {}
  double Uniform(double lo, double hi) {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return lo + (hi - lo) * static_cast<double>(z >> 11) * 0x1.0p-53;
  }

 private:
  uint64_t state_;
};

struct Cubic {
  Vec p0, p1, p2, p3;
  Vec At(double s) const {
    const double r = 1.0 - s;
    return r * r * r * p0 + 3.0 * r * r * s * p1 + 3.0 * r * s * s * p2 + s * s * s * p3;
  }
  Vec Tangent(double s) const {
    const double r = 1.0 - s;
    return 3.0 * r * r * (p1 - p0) + 6.0 * r * s * (p2 - p1) + 3.0 * s * s * (p3 - p2);
  }
};

// Flattens a smooth chain of cubics, emitting a point whenever the direction has turned enough
// or the chord got long: tight fillets get dense points, straight shoulders few.
template <size_t N>
std::vector<Vec> Flatten(const std::array<Cubic, N>& chain) {
  constexpr int kSteps = 64;
  const double minCos = std::cos(18.0 * 3.14159265358979 / 180.0);
  constexpr double kMaxChord = 0.1;
  std::vector<Vec> out = {chain.front().p0};
  Vec lastDir = glm::normalize(chain.front().Tangent(0.0));
  for (const Cubic& cubic : chain) {
    for (int i = 1; i <= kSteps; ++i) {
      const double s = double(i) / kSteps;
      const Vec p = cubic.At(s);
      const Vec dir = glm::normalize(cubic.Tangent(s));
      if (glm::dot(dir, lastDir) < minCos || glm::distance(p, out.back()) > kMaxChord) {
        out.push_back(p);
        lastDir = dir;
      }
    }
  }
  // Avoid a sliver chord into the corner.
  if (glm::distance(out.back(), chain.back().p3) < 0.02) out.pop_back();
  out.push_back(chain.back().p3);
  return out;
}

// One inner edge of the master jigsaw in its own frame: x runs 0..1 along the edge, y is the
// offset across it, positive towards the cell that receives the tab.
std::vector<Vec> MakeEdge(uint64_t seed) {
  EdgeRng rng(seed);
  const double dir = rng.Uniform(0.0, 1.0) < 0.5 ? -1.0 : 1.0;
  const double centre = 0.5 + rng.Uniform(-0.05, 0.05);
  const double tilt = rng.Uniform(-0.02, 0.02);
  const double height = rng.Uniform(0.215, 0.245);
  const double headX = rng.Uniform(0.12, 0.14);
  const double headY = std::min(headX * rng.Uniform(0.85, 1.0), height - 0.105);
  const double headCx = centre + tilt;
  const double neckL = rng.Uniform(0.065, 0.08);
  const double neckR = rng.Uniform(0.065, 0.08);
  const double baseL = rng.Uniform(0.025, 0.045);
  const double baseR = rng.Uniform(0.025, 0.045);
  const double bowL = rng.Uniform(-0.02, 0.02);
  const double bowR = rng.Uniform(-0.02, 0.02);
  const double pinchL = rng.Uniform(0.1, 0.3);
  const double pinchR = rng.Uniform(0.1, 0.3);

  // Knots with the tangent direction at each; neighbouring segments share them, so the curve is
  // smooth everywhere except at the cell corners.
  const Vec k0(0.0, 0.0);
  const Vec k1(centre - neckL, baseL);
  const Vec t1 = glm::normalize(Vec(pinchL, 1.0));
  const Vec k2(headCx - headX, height - headY);
  const Vec k3(headCx, height);
  const Vec k4(headCx + headX, height - headY);
  const Vec k5(centre + neckR, baseR);
  const Vec t5 = glm::normalize(Vec(pinchR, -1.0));
  const Vec k6(1.0, 0.0);
  constexpr double kArc = 0.5523;  // cubic approximation of a quarter circle

  const std::array<Cubic, 6> segments = {{
      {k0, k0 + Vec(0.45 * k1.x, bowL), k1 - t1 * 0.035, k1},
      {k1, k1 + t1 * 0.06, k2 - Vec(0.0, 0.055), k2},
      {k2, k2 + Vec(0.0, kArc * headY), k3 - Vec(kArc * headX, 0.0), k3},
      {k3, k3 + Vec(kArc * headX, 0.0), k4 + Vec(0.0, kArc * headY), k4},
      {k4, k4 - Vec(0.0, 0.055), k5 - t5 * 0.06, k5},
      {k5, k5 + t5 * 0.035, k6 - Vec(0.45 * (1.0 - k5.x), -bowR), k6},
  }};

  std::vector<Vec> points = Flatten(segments);
  for (Vec& p : points) p.y *= dir;
  return points;
}

struct EdgeSet {
  // below[r][c]: between cell (r, c) and the cell under it; right[r][c]: between (r, c) and the
  // cell to its right. Indices are 0-based and wrap around.
  std::vector<Vec> below[kGrid][kGrid];
  std::vector<Vec> right[kGrid][kGrid];
};

const EdgeSet& Edges() {
  static const EdgeSet edges = [] {
    EdgeSet set;
    for (int r = 0; r < kGrid; ++r) {
      for (int c = 0; c < kGrid; ++c) {
        const uint64_t id = uint64_t(r * kGrid + c);
        set.below[r][c] = MakeEdge(0x5EED0000ull + 2 * id);
        set.right[r][c] = MakeEdge(0x5EED0000ull + 2 * id + 1);
      }
    }
    return set;
  }();
  return edges;
}

struct Flats {
  bool top = false, right = false, bottom = false, left = false;
};

Flats ParseVariant(const std::string& variant) {
  static const std::map<std::string, Flats> kVariants = {
      {"TL", {true, false, false, true}},  {"T", {true, false, false, false}},
      {"TR", {true, true, false, false}},  {"L", {false, false, false, true}},
      {"C", {false, false, false, false}}, {"R", {false, true, false, false}},
      {"BL", {false, false, true, true}},  {"B", {false, false, true, false}},
      {"BR", {false, true, true, false}},
  };
  const auto it = kVariants.find(variant);
  if (it == kVariants.end()) throw std::invalid_argument("unknown piece variant: " + variant);
  return it->second;
}

void CheckBase(int baseRow, int baseCol) {
  if (baseRow < 1 || baseRow > kGrid || baseCol < 1 || baseCol > kGrid) {
    throw std::invalid_argument("piece base out of range: " + std::to_string(baseRow) +
                                std::to_string(baseCol));
  }
}

// Outline in cell coordinates: x 0..1 left to right, y 0..1 top to bottom (as in the picture).
// The traversal has positive signed area in these coordinates.
std::vector<Vec> CellOutline(int baseRow, int baseCol, const Flats& flats) {
  const EdgeSet& edges = Edges();
  const int r = baseRow - 1, c = baseCol - 1;
  const int up = (r + kGrid - 1) % kGrid, left = (c + kGrid - 1) % kGrid;

  std::vector<Vec> out;
  out.reserve(128);
  // Each side contributes its points except the last, which starts the next side.
  auto side = [&](bool flat, const std::vector<Vec>& edge, bool reversed, auto toCell, Vec corner) {
    if (flat) {
      out.push_back(corner);
      return;
    }
    const size_t n = edge.size();
    for (size_t i = 0; i + 1 < n; ++i) out.push_back(toCell(edge[reversed ? n - 1 - i : i]));
  };
  side(
      flats.top, edges.below[up][c], false, [](Vec e) { return Vec(e.x, e.y); }, Vec(0, 0));
  side(
      flats.right, edges.right[r][c], false, [](Vec e) { return Vec(1.0 + e.y, e.x); }, Vec(1, 0));
  side(
      flats.bottom, edges.below[r][c], true, [](Vec e) { return Vec(e.x, 1.0 + e.y); }, Vec(1, 1));
  side(
      flats.left, edges.right[r][left], true, [](Vec e) { return Vec(e.y, e.x); }, Vec(0, 1));
  return out;
}

glm::vec2 CellToMesh(const Vec& p) {
  const glm::dvec2 centre(PieceShapeGenerator::CellCentre());
  const double m = PieceShapeGenerator::kCellSize;
  return glm::vec2(centre.x + m * (0.5 - p.x), centre.y + m * (0.5 - p.y));
}

double Cross(const Vec& a, const Vec& b, const Vec& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Ear clipping for a simple polygon with positive signed area. Only reflex vertices can block an
// ear, so those are the only ones tested against each candidate.
std::vector<uint32_t> Triangulate(const std::vector<Vec>& p) {
  const int n = int(p.size());
  std::vector<uint32_t> tris;
  if (n < 3) return tris;
  tris.reserve(size_t(n - 2) * 3);
  std::vector<int> prev(n), next(n);
  std::vector<char> alive(n, 1), reflex(n, 0);
  for (int i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  constexpr double kEps = 1e-14;
  auto updateReflex = [&](int i) { reflex[i] = Cross(p[prev[i]], p[i], p[next[i]]) <= kEps; };
  std::vector<int> reflexList;
  for (int i = 0; i < n; ++i) {
    updateReflex(i);
    if (reflex[i]) reflexList.push_back(i);
  }

  // Clipping only ever makes the neighbours more convex, so a vertex leaves the reflex list for
  // good once it is convex or gone.
  auto isEar = [&](int i) {
    if (reflex[i]) return false;
    std::erase_if(reflexList, [&](int j) { return !alive[j] || !reflex[j]; });
    const Vec &a = p[prev[i]], &b = p[i], &c = p[next[i]];
    const Vec lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
    for (int j : reflexList) {
      const Vec& q = p[j];
      if (q.x < lo.x || q.x > hi.x || q.y < lo.y || q.y > hi.y) continue;
      if (j == prev[i] || j == next[i] || q == a || q == c) continue;
      if (Cross(a, b, q) >= 0 && Cross(b, c, q) >= 0 && Cross(c, a, q) >= 0) return false;
    }
    return true;
  };
  auto clip = [&](int i) {
    tris.push_back(uint32_t(prev[i]));
    tris.push_back(uint32_t(i));
    tris.push_back(uint32_t(next[i]));
    alive[i] = 0;
    next[prev[i]] = next[i];
    prev[next[i]] = prev[i];
    updateReflex(prev[i]);
    updateReflex(next[i]);
  };

  int remaining = n, cur = 0, misses = 0;
  while (remaining > 3) {
    if (isEar(cur)) {
      const int after = prev[cur];
      clip(cur);
      --remaining;
      cur = after;
      misses = 0;
    } else if (++misses > remaining) {
      // Only degenerate leftovers (collinear runs) get here; take the widest convex corner.
      int best = cur;
      double bestArea = -1e300;
      for (int j = next[cur], k = 0; k < remaining; j = next[j], ++k) {
        const double area = Cross(p[prev[j]], p[j], p[next[j]]);
        if (area > bestArea) bestArea = area, best = j;
      }
      const int after = prev[best];
      clip(best);
      --remaining;
      cur = after;
      misses = 0;
    } else {
      cur = next[cur];
    }
  }
  tris.push_back(uint32_t(prev[cur]));
  tris.push_back(uint32_t(cur));
  tris.push_back(uint32_t(next[cur]));
  return tris;
}

// Points a fixed distance inside the outline, one per outline vertex (mitred, capped at sharp
// corners so the rim never spikes).
std::vector<Vec> InsetOutline(const std::vector<Vec>& p, double width) {
  const size_t n = p.size();
  std::vector<Vec> inner(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec& a = p[(i + n - 1) % n];
    const Vec& b = p[i];
    const Vec& c = p[(i + 1) % n];
    const Vec d1 = glm::normalize(b - a), d2 = glm::normalize(c - b);
    const Vec n1(-d1.y, d1.x), n2(-d2.y, d2.x);  // inward for positive signed area
    Vec miter = n1 + n2;
    const double len = glm::length(miter);
    miter = len > 1e-9 ? miter / len : n1;
    const double cosHalf = std::max(glm::dot(miter, n1), 0.5);
    inner[i] = b + miter * (width / cosHalf);
  }
  return inner;
}

engine::MeshPtr MakeMesh(int baseRow, int baseCol, const Flats& flats) {
  const std::vector<Vec> outline = CellOutline(baseRow, baseCol, flats);
  const std::vector<Vec> inner = InsetOutline(outline, PieceShapeGenerator::kRimWidth);
  const uint32_t n = uint32_t(outline.size());

  auto mesh = std::make_shared<engine::Mesh>();
  mesh->vertices.reserve(2 * n);
  mesh->uv.reserve(2 * n);
  for (const auto* ring : {&outline, &inner}) {
    for (const Vec& p : *ring) {
      const glm::vec2 pos = CellToMesh(p);
      mesh->vertices.emplace_back(pos, 0.0f);
      mesh->uv.push_back(PieceShapeGenerator::UvAt(pos));
    }
  }
  mesh->submeshes.resize(2);
  mesh->submeshes[0] = Triangulate(outline);
  std::vector<uint32_t>& rim = mesh->submeshes[1];
  rim.reserve(6 * n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t j = (i + 1) % n;
    rim.insert(rim.end(), {i, j, n + j, i, n + j, n + i});
  }
  return mesh;
}

}  // namespace

glm::vec2 PieceShapeGenerator::CellCentre() {
  const float a = GameConfig::TRANSLATE_X_NOT_IN_SCROLL;
  const float b = GameConfig::TRANSLATE_Y_NOT_IN_SCROLL;
  return glm::vec2(-(a + b) / 2.0f, (a - b) / 2.0f) * 6.0f / (255.0f * board_geometry::kBoardScale);
}

glm::vec2 PieceShapeGenerator::UvAt(glm::vec2 position) {
  const glm::vec2 c = CellCentre();
  // The template cell is the sheet's top-left one: u 0..0.2, v 0.8..1.0, its centre mid-way.
  constexpr float cell = board_geometry::kTemplateCell;
  static_assert(cell / 2 == 0.1f && 1 - cell / 2 == 0.9f);
  return glm::vec2(cell / 2 - (position.x - c.x) / kCellSize * cell,
                   1 - cell / 2 + (position.y - c.y) / kCellSize * cell);
}

std::vector<glm::vec2> PieceShapeGenerator::Outline(int baseRow, int baseCol,
                                                    const std::string& variant) {
  CheckBase(baseRow, baseCol);
  const std::vector<Vec> cell = CellOutline(baseRow, baseCol, ParseVariant(variant));
  std::vector<glm::vec2> out;
  out.reserve(cell.size());
  for (const Vec& p : cell) out.push_back(CellToMesh(p));
  return out;
}

engine::MeshPtr PieceShapeGenerator::BuildMesh(int baseRow, int baseCol,
                                               const std::string& variant) {
  CheckBase(baseRow, baseCol);
  const Flats flats = ParseVariant(variant);
  static std::mutex mutex;
  static std::map<std::tuple<int, int, std::string>, engine::MeshPtr> cache;
  const std::lock_guard<std::mutex> lock(mutex);
  engine::MeshPtr& slot = cache[{baseRow, baseCol, variant}];
  if (!slot) slot = MakeMesh(baseRow, baseCol, flats);
  return slot;
}
