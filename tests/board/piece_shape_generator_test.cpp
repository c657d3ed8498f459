/*
 * Checks the outlines and meshes of the jigsaw templates by geometry, over the whole grid of bases
 * and, where it matters, the nine variants. Most tests take an outline, cut it at the cell corners
 * into four sides and compare those sides with a neighbour's or with the cell boundary. The mesh
 * tests measure triangles against the same outline, submesh 0 being the face and submesh 1 the
 * rim. Mesh space is mirrored against the picture, so the picture's right is -x throughout. The
 * small geometry helpers are independent of the generator, so an error there cannot hide itself.
 */
#include "board/piece_shape_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/board_geometry.h"

namespace {

// Rows and columns of the template bases, both counted from 1. Neighbours wrap around at this
// size, which lets the templates repeat over larger boards.
constexpr int kGrid = board_geometry::kTemplateGrid;

using Points = std::vector<glm::vec2>;

// The cell size is the unit for the tolerances below, so the limits on tabs and rims are shares of
// a cell.
const float kM = PieceShapeGenerator::kCellSize;
const std::array<std::string, 9> kVariants = {"TL", "T", "TR", "L", "C", "R", "BL", "B", "BR"};

// The outline's sides, each from its first corner to the next one inclusive, in the order
// top, right, bottom, left (picture directions).
struct Sides {
  // Neighbouring sides share their corner point, so the four lists together hold four points more
  // than the outline.
  std::array<Points, 4> side;
};

// The values index both Sides::side and the start corners from Corners(): side k runs from corner
// k to corner (k + 1) % 4.
enum SideId { kTop = 0, kRight = 1, kBottom = 2, kLeft = 3 };

// Picture corners TL, TR, BR, BL in mesh space: the picture's right is -x, its top +y.
std::array<glm::vec2, 4> Corners() {
  const glm::vec2 c = PieceShapeGenerator::CellCentre();
  // Half a cell to each side of the centre. Tabs reach beyond this square and blanks cut into it,
  // but the corners stay on it.
  const float h = kM / 2;
  return {glm::vec2(c.x + h, c.y + h), glm::vec2(c.x - h, c.y + h), glm::vec2(c.x - h, c.y - h),
          glm::vec2(c.x + h, c.y - h)};
}

Sides SplitSides(const Points& outline) {
  const auto corners = Corners();
  // Outline index of the point nearest to each corner. The generator publishes no corner indices,
  // so they have to be searched for.
  std::array<size_t, 4> at{};
  for (int k = 0; k < 4; ++k) {
    size_t best = 0;
    for (size_t i = 1; i < outline.size(); ++i) {
      if (glm::distance(outline[i], corners[k]) < glm::distance(outline[best], corners[k]))
        best = i;
    }
    // The nearest point must be the corner itself, up to rounding. A failure is reported without
    // stopping, and the sides cut afterwards are then not meaningful.
    EXPECT_LT(glm::distance(outline[best], corners[k]), 1e-7f) << "corner " << k;
    at[k] = best;
  }
  EXPECT_EQ(at[0], 0u) << "outline must start at the top-left corner";
  Sides sides;
  for (int k = 0; k < 4; ++k) {
    const size_t from = at[k], to = at[(k + 1) % 4];
    // The index wraps, because the left side ends at the top-left corner, index 0, after running
    // past the last point. The end point is pushed before the test, which makes both ends
    // inclusive.
    for (size_t i = from;; i = (i + 1) % outline.size()) {
      sides.side[k].push_back(outline[i]);
      if (i == to) break;
    }
  }
  return sides;
}

Sides SidesOf(int row, int col, const std::string& variant) {
  return SplitSides(PieceShapeGenerator::Outline(row, col, variant));
}

// Largest excursion of a side beyond its cell boundary line: positive outwards (a tab),
// negative inwards (a blank).
float Excursion(const Points& side, SideId id) {
  const glm::vec2 c = PieceShapeGenerator::CellCentre();
  // Both directions are tracked because a side may swing slightly the other way beside its tab or
  // blank; the larger swing decides.
  float out = 0, in = 0;
  for (const glm::vec2& p : side) {
    float d = 0;
    switch (id) {
      case kTop:
        // Outwards is +y for the top and, because of the mirroring, +x for the left. A top point
        // 0.23 cells above the boundary gives d = 0.23 kM, a tab.
        d = p.y - (c.y + kM / 2);
        break;
      case kBottom:
        d = (c.y - kM / 2) - p.y;
        break;
      case kLeft:
        d = p.x - (c.x + kM / 2);
        break;
      case kRight:
        d = (c.x - kM / 2) - p.x;
        break;
    }
    out = std::max(out, d);
    in = std::max(in, -d);
  }
  // A flat side gives 0 here, so callers that need a tab or a blank also check the size.
  return out > in ? out : -in;
}

// Shoelace sum, positive when the points run counterclockwise in mesh space. The sign is kept,
// because the face test uses it to tell which way triangles must wind.
double SignedArea(const Points& poly) {
  double a = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    // Widened to double, as the terms nearly cancel and the outlines are small.
    const glm::dvec2 p(poly[i]), q(poly[(i + 1) % poly.size()]);
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

// Signed like SignedArea, so a triangle and its polygon can be compared for winding. Three points
// in a line give 0.
double TriangleArea(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c) {
  return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

// Even-odd test: counts the edges crossed by a ray from q towards +x. Points exactly on the
// outline can come out either way, so callers leave those out.
bool Inside(const Points& poly, glm::vec2 q) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const glm::vec2 a = poly[i], b = poly[j];
    // An edge counts when its ends lie on different sides of q's height. This also skips
    // horizontal edges, which keeps the division away from zero.
    if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Works for a list of two points as well; the segment is then measured in both directions with the
// same result. Consecutive points must differ, or the projection would divide by zero.
double DistanceToOutline(const Points& poly, glm::vec2 q) {
  double best = 1e9;
  for (size_t i = 0; i < poly.size(); ++i) {
    const glm::dvec2 a(poly[i]), b(poly[(i + 1) % poly.size()]), p(q);
    // Clamping keeps the nearest point on the segment; without it the distance would be to the
    // endless line through a and b.
    const double t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0, 1.0);
    best = std::min(best, glm::distance(p, a + t * (b - a)));
  }
  return best;
}

// True for a proper crossing, where the ends of one segment lie strictly on opposite sides of the
// other, both ways round. Touching ends and overlapping collinear segments do not count.
bool SegmentsCross(glm::dvec2 a, glm::dvec2 b, glm::dvec2 c, glm::dvec2 d) {
  auto orient = [](glm::dvec2 p, glm::dvec2 q, glm::dvec2 r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
  };
  const double d1 = orient(c, d, a), d2 = orient(c, d, b);
  const double d3 = orient(a, b, c), d4 = orient(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
         d4 != 0;
}

// Compares two sides point by point after moving b by one cell. The ASSERTs leave this helper at
// the first mismatch, but the calling test goes on.
void ExpectSameCurve(const Points& a, const Points& b, glm::vec2 shiftB, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    const glm::vec2 q = b[b.size() - 1 - i] + shiftB;  // neighbours run the edge the other way
    ASSERT_NEAR(a[i].x, q.x, 1e-7f) << what << " point " << i;
    ASSERT_NEAR(a[i].y, q.y, 1e-7f) << what << " point " << i;
  }
}

TEST(PieceShapeGeneratorTest, RightSideFitsLeftSideOfNextColumnIncludingWrap) {
  int tabs = 0, blanks = 0;
  for (int p = 1; p <= kGrid; ++p) {
    for (int q = 1; q <= kGrid; ++q) {
      const std::string what = "right of " + std::to_string(p * 10 + q);
      const Sides here = SidesOf(p, q, "C");
      // The last column is followed by the first: on a grid of 5, column 5 gives 5 % 5 + 1 = 1.
      // This wrap is what makes the templates tile.
      const Sides next = SidesOf(p, q % kGrid + 1, "C");
      // The next column sits one cell further along the picture's right, i.e. along -x.
      ExpectSameCurve(here.side[kRight], next.side[kLeft], glm::vec2(-kM, 0), what);
      const float mine = Excursion(here.side[kRight], kRight);
      const float theirs = Excursion(next.side[kLeft], kLeft);
      // The size limits keep knobs visible and bounded. They also rule out a flat edge, for which
      // the product test below would have nothing to compare.
      EXPECT_GT(std::abs(mine), 0.2f * kM) << what;
      EXPECT_LT(std::abs(mine), 0.26f * kM) << what;
      EXPECT_LT(mine * theirs, 0) << what << ": one side must be a tab, the other a blank";
      EXPECT_NEAR(mine, -theirs, 1e-7f) << what;
      (mine > 0 ? tabs : blanks)++;
    }
  }
  EXPECT_GT(tabs, 0);
  EXPECT_GT(blanks, 0);
}

TEST(PieceShapeGeneratorTest, BottomSideFitsTopSideOfNextRowIncludingWrap) {
  int tabs = 0, blanks = 0;
  for (int p = 1; p <= kGrid; ++p) {
    for (int q = 1; q <= kGrid; ++q) {
      const std::string what = "bottom of " + std::to_string(p * 10 + q);
      const Sides here = SidesOf(p, q, "C");
      // The same wrap as for columns, now over rows, and the shift is along -y because the
      // picture's top is +y.
      const Sides below = SidesOf(p % kGrid + 1, q, "C");
      ExpectSameCurve(here.side[kBottom], below.side[kTop], glm::vec2(0, -kM), what);
      const float mine = Excursion(here.side[kBottom], kBottom);
      const float theirs = Excursion(below.side[kTop], kTop);
      EXPECT_GT(std::abs(mine), 0.2f * kM) << what;
      EXPECT_LT(std::abs(mine), 0.26f * kM) << what;
      EXPECT_LT(mine * theirs, 0) << what << ": one side must be a tab, the other a blank";
      (mine > 0 ? tabs : blanks)++;
    }
  }
  EXPECT_GT(tabs, 0);
  EXPECT_GT(blanks, 0);
}

TEST(PieceShapeGeneratorTest, EdgesVaryInShapeAndPosition) {
  // Tab tips of different edges should not all sit at the same place or reach equally far.
  std::set<int> tipPositions, reaches;
  for (int p = 1; p <= kGrid; ++p) {
    for (int q = 1; q <= kGrid; ++q) {
      const Points right = SidesOf(p, q, "C").side[kRight];
      const float boundary = PieceShapeGenerator::CellCentre().x - kM / 2;
      // The tip is the point farthest from the boundary, whether the edge is a tab or a blank.
      const auto tip = std::max_element(right.begin(), right.end(), [&](glm::vec2 a, glm::vec2 b) {
        return std::abs(a.x - boundary) < std::abs(b.x - boundary);
      });
      // Rounded to hundredths of a cell along the edge, so tiny differences do not count as
      // variety. The reach uses half-hundredths: 0.23 cells becomes 46.
      tipPositions.insert(int(std::lround((tip->y - right.front().y) / kM * 100)));
      reaches.insert(int(std::lround(std::abs(Excursion(right, kRight)) / kM * 200)));
    }
  }
  EXPECT_GE(tipPositions.size(), 6u);
  EXPECT_GE(reaches.size(), 4u);
}

// For each variant, which sides must be straight. The array order follows SideId, so it can be
// indexed together with Sides::side.
struct FlatCase {
  std::string variant;
  std::array<bool, 4> flat;  // top, right, bottom, left
};

TEST(PieceShapeGeneratorTest, VariantsFlattenExactlyTheirSidesOntoTheCellBoundary) {
  const std::vector<FlatCase> cases = {
      {"TL", {true, false, false, true}},  {"T", {true, false, false, false}},
      {"TR", {true, true, false, false}},  {"L", {false, false, false, true}},
      {"C", {false, false, false, false}}, {"R", {false, true, false, false}},
      {"BL", {false, false, true, true}},  {"B", {false, false, true, false}},
      {"BR", {false, true, true, false}},
  };
  const auto corners = Corners();
  for (int p = 1; p <= kGrid; ++p) {
    for (int q = 1; q <= kGrid; ++q) {
      // The centre variant has no flat side and serves as the reference for the curved sides of
      // the others.
      const Sides centre = SidesOf(p, q, "C");
      for (const FlatCase& fc : cases) {
        const Sides sides = SidesOf(p, q, fc.variant);
        for (int s = 0; s < 4; ++s) {
          const std::string what =
              fc.variant + " " + std::to_string(p * 10 + q) + " side " + std::to_string(s);
          const Points& side = sides.side[s];
          if (fc.flat[s]) {
            // A straight line between the two corners: every point on the boundary segment.
            const glm::vec2 a = corners[s], b = corners[(s + 1) % 4];
            for (const glm::vec2& pt : side) {
              // Only closeness to the segment is asked for, so a flat side may have any number of
              // points between its corners.
              EXPECT_LT(DistanceToOutline({a, b}, pt), 1e-7) << what;
            }
            // The distance check alone would accept a side that stops short, so the ends are tied
            // to the corners too.
            EXPECT_LT(glm::distance(side.front(), a), 1e-7f) << what;
            EXPECT_LT(glm::distance(side.back(), b), 1e-7f) << what;
          } else {
            // Unflattened sides keep the shared master edge.
            ASSERT_EQ(side.size(), centre.side[s].size()) << what;
            // Exact equality is meant: a border piece must mesh with inner pieces, so its curved
            // sides may not be recomputed differently.
            for (size_t i = 0; i < side.size(); ++i) EXPECT_EQ(side[i], centre.side[s][i]) << what;
          }
        }
      }
    }
  }
}

// Two checks on each outline: no two segments cross, which the triangulation depends on, and no
// curve has a sudden kink.
TEST(PieceShapeGeneratorTest, OutlinesAreSimpleAndSmooth) {
  for (int p = 1; p <= kGrid; ++p) {
    for (int q = 1; q <= kGrid; ++q) {
      for (const std::string& v : kVariants) {
        const std::string what = v + " " + std::to_string(p * 10 + q);
        const Points o = PieceShapeGenerator::Outline(p, q, v);
        const size_t n = o.size();
        ASSERT_GE(n, 4u) << what;
        // The closing edge from the last point to the first is implied. A repeated point would add
        // an edge of zero length and upset the divisions and the triangle count.
        EXPECT_NE(o.front(), o.back()) << what << ": no repeated closing point";
        for (size_t i = 0; i < n; ++i) {
          // Starting at i + 2 leaves out the next segment, which shares a point with this one.
          for (size_t j = i + 2; j < n; ++j) {
            // The last segment ends where the first one begins, so these two are neighbours as
            // well.
            if (i == 0 && j == n - 1) continue;
            ASSERT_FALSE(SegmentsCross(o[i], o[(i + 1) % n], o[j], o[(j + 1) % n]))
                << what << ": segments " << i << " and " << j << " cross";
          }
        }
        // Curved sides bend gradually; only the cell corners are sharp.
        const Sides sides = SplitSides(o);
        for (const Points& side : sides.side) {
          // Starts at the second point and ends before the last, so the sharp cell corners are not
          // measured.
          for (size_t i = 1; i + 1 < side.size(); ++i) {
            const glm::vec2 d1 = glm::normalize(side[i] - side[i - 1]);
            const glm::vec2 d2 = glm::normalize(side[i + 1] - side[i]);
            // The dot product of unit vectors is the cosine of the bend, so a larger value means a
            // smaller angle; bends must stay below 40 degrees.
            EXPECT_GT(glm::dot(d1, d2), std::cos(glm::radians(40.0f))) << what << " at " << i;
          }
        }
      }
    }
  }
}

TEST(PieceShapeGeneratorTest, FaceTrianglesTileTheOutlineWithoutOverlapsOrHoles) {
  for (int p = 1; p <= kGrid; ++p) {
    for (int q = 1; q <= kGrid; ++q) {
      for (const std::string& v : kVariants) {
        const std::string what = v + " " + std::to_string(p * 10 + q);
        const Points outline = PieceShapeGenerator::Outline(p, q, v);
        const engine::MeshPtr mesh = PieceShapeGenerator::BuildMesh(p, q, v);
        ASSERT_EQ(mesh->submeshes.size(), 2u) << what;
        const std::vector<uint32_t>& face = mesh->submeshes[0];
        ASSERT_EQ(face.size() % 3, 0u) << what;
        // A simple polygon with n points and no added inner ones splits into n - 2 triangles, so
        // 50 outline points give 48.
        EXPECT_EQ(face.size() / 3, outline.size() - 2) << what;

        const double polygon = SignedArea(outline);
        // The outline may run either way round; the triangles are held to the direction it has.
        const double sign = polygon > 0 ? 1.0 : -1.0;
        double sum = 0;
        for (size_t t = 0; t < face.size(); t += 3) {
          ASSERT_LT(std::max({face[t], face[t + 1], face[t + 2]}), mesh->vertices.size());
          const glm::vec2 a(mesh->vertices[face[t]]), b(mesh->vertices[face[t + 1]]),
              c(mesh->vertices[face[t + 2]]);
          const double area = TriangleArea(a, b, c);
          // A triangle wound against the polygon would be folded over its neighbours.
          EXPECT_GE(area * sign, 0) << what << " triangle " << t / 3;
          sum += std::abs(area);
          // The centroid of a triangle without area lies on its own edge, possibly on the outline,
          // where Inside gives no reliable answer.
          if (std::abs(area) > 1e-12) {
            EXPECT_TRUE(Inside(outline, (a + b + c) / 3.0f)) << what << " triangle " << t / 3;
          }
        }
        // Together with the winding and centroid checks this rules out gaps and double cover: an
        // overlap would raise the sum and a hole would lower it.
        EXPECT_NEAR(sum, std::abs(polygon), std::abs(polygon) * 1e-5) << what;
        // Flat sides must not change the area by more than the tabs they remove.
        EXPECT_GT(std::abs(polygon), 0.4 * kM * kM) << what;
        EXPECT_LT(std::abs(polygon), 1.6 * kM * kM) << what;
      }
    }
  }
}

TEST(PieceShapeGeneratorTest, RimIsAThinBandJustInsideTheOutline) {
  for (int p = 1; p <= kGrid; ++p) {
    for (int q = 1; q <= kGrid; ++q) {
      for (const std::string& v : {std::string("C"), std::string("TL"), std::string("B")}) {
        const std::string what = v + " " + std::to_string(p * 10 + q);
        const Points outline = PieceShapeGenerator::Outline(p, q, v);
        const engine::MeshPtr mesh = PieceShapeGenerator::BuildMesh(p, q, v);
        const std::vector<uint32_t>& rim = mesh->submeshes[1];
        ASSERT_FALSE(rim.empty()) << what;
        double perimeter = 0;
        for (size_t i = 0; i < outline.size(); ++i) {
          // The modulo includes the closing edge, without which the width below would come out too
          // large.
          perimeter += glm::distance(outline[i], outline[(i + 1) % outline.size()]);
        }
        double area = 0;
        // A set, since neighbouring rim triangles share vertices and one distance check for each
        // is enough.
        std::set<uint32_t> used(rim.begin(), rim.end());
        for (size_t t = 0; t < rim.size(); t += 3) {
          area += std::abs(TriangleArea(glm::vec2(mesh->vertices[rim[t]]),
                                        glm::vec2(mesh->vertices[rim[t + 1]]),
                                        glm::vec2(mesh->vertices[rim[t + 2]])));
        }
        for (uint32_t i : used) {
          const glm::vec2 pt(mesh->vertices[i]);
          const double d = DistanceToOutline(outline, pt);
          EXPECT_LT(d, 0.05 * kM) << what;
          // Vertices on the outline itself are skipped, because the inside test is undecided
          // there. The rest form the inner ring and must lie within the shape.
          if (d > 1e-9) {
            EXPECT_TRUE(Inside(outline, pt)) << what;
          }
        }
        // For a narrow band the area is about its length times its width, so dividing by the
        // perimeter gives the mean width, here as a share of the cell. The accepted band is 1.5 to
        // 3.5 percent.
        const double width = area / perimeter / kM;
        EXPECT_GT(width, 0.015) << what;
        EXPECT_LT(width, 0.035) << what;
      }
    }
  }
}

TEST(PieceShapeGeneratorTest, UvIsTheLinearMapOfPosition) {
  const glm::vec2 c = PieceShapeGenerator::CellCentre();
  // At the board scale (42.5 r x the board node's scale) a quarter turn about the pivot followed
  // by the board's move v = (0.1306694 r, 0.9037781 r) along the turned axes leaves the cell
  // centre where it was: (I - Rz90) c = Rz90 v.
  const float scale = 42.5f * board_geometry::kBoardScale;  // r = 1
  const glm::vec2 cw = c * scale, v(0.1306694f, 0.903778076171875f);
  // A quarter turn maps (x, y) to (-y, x). So (I - Rz90) c is (x + y, y - x), and Rz90 v is (-v.y,
  // v.x).
  const glm::vec2 lhs(cw.x + cw.y, cw.y - cw.x), rhs(-v.y, v.x);
  EXPECT_NEAR(lhs.x, rhs.x, 1e-5f);
  EXPECT_NEAR(lhs.y, rhs.y, 1e-5f);
  for (int p = 1; p <= kGrid; ++p) {
    for (int q = 1; q <= kGrid; ++q) {
      for (const std::string& v : kVariants) {
        const engine::MeshPtr mesh = PieceShapeGenerator::BuildMesh(p, q, v);
        ASSERT_EQ(mesh->uv.size(), mesh->vertices.size());
        EXPECT_TRUE(mesh->colors.empty());
        for (size_t i = 0; i < mesh->vertices.size(); ++i) {
          const glm::vec3 pos = mesh->vertices[i];
          EXPECT_EQ(pos.z, 0.0f);
          // The minus sign undoes the mirroring: the picture's left edge at c.x + kM / 2 gives 0.1
          // - 0.5 * 0.2 = 0, and its right edge gives 0.2.
          EXPECT_NEAR(mesh->uv[i].x, 0.1f - (pos.x - c.x) / kM * 0.2f, 1e-5f);
          EXPECT_NEAR(mesh->uv[i].y, 0.9f + (pos.y - c.y) / kM * 0.2f, 1e-5f);
        }
      }
    }
  }
  // The cell window: picture top-left corner at (0, 1), bottom-right at (0.2, 0.8).
  const auto corners = Corners();
  const glm::vec2 tl = PieceShapeGenerator::UvAt(corners[0]);
  const glm::vec2 br = PieceShapeGenerator::UvAt(corners[2]);
  EXPECT_NEAR(tl.x, 0.0f, 1e-6f);
  EXPECT_NEAR(tl.y, 1.0f, 1e-6f);
  EXPECT_NEAR(br.x, 0.2f, 1e-6f);
  EXPECT_NEAR(br.y, 0.8f, 1e-6f);
}

TEST(PieceShapeGeneratorTest, TabsReachIntoTheNeighbouringTextureWindow) {
  // A tab samples the picture beyond its own cell (the neighbour's window), a blank stays inside.
  for (int p = 1; p <= kGrid; ++p) {
    for (int q = 1; q <= kGrid; ++q) {
      const Sides sides = SidesOf(p, q, "C");
      const float excursion = Excursion(sides.side[kRight], kRight);
      // The right side lies at u = 0.2, so the largest u shows how far the piece samples beyond
      // its own cell.
      float maxU = 0;
      for (const glm::vec2& pt : sides.side[kRight]) {
        maxU = std::max(maxU, PieceShapeGenerator::UvAt(pt).x);
      }
      if (excursion > 0) {
        // One cell is 0.2 wide in u, so a tab of at least 0.2 cells reaches past 0.2 + 0.04 =
        // 0.24.
        EXPECT_GT(maxU, 0.2f + 0.2f * 0.2f) << p << q;
      } else {
        // A blank may still bulge a little beyond the boundary beside its notch, up to 0.05 cells
        // or u = 0.21.
        EXPECT_LT(maxU, 0.2f + 0.2f * 0.05f) << p << q;
      }
    }
  }
}

TEST(PieceShapeGeneratorTest, OutputIsStableAndMeshesAreShared) {
  const Points first = PieceShapeGenerator::Outline(3, 4, "C");
  (void)PieceShapeGenerator::BuildMesh(5, 5, "BR");
  const Points again = PieceShapeGenerator::Outline(3, 4, "C");
  // Exact comparison, with another template built in between, so state carried over from one call
  // to the next would show.
  EXPECT_EQ(first, again);

  const engine::MeshPtr a = PieceShapeGenerator::BuildMesh(2, 3, "T");
  const engine::MeshPtr b = PieceShapeGenerator::BuildMesh(2, 3, "T");
  // The same pointer is expected, not just equal contents. Callers therefore share the mesh, and
  // changing it through one piece would change the others.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), PieceShapeGenerator::BuildMesh(2, 3, "C").get());
  // Swapped row and column must not land on the same shared mesh.
  EXPECT_NE(a.get(), PieceShapeGenerator::BuildMesh(3, 2, "T").get());

  // The mesh's outer ring is the published outline, in order.
  const Points outline = PieceShapeGenerator::Outline(2, 3, "T");
  ASSERT_GE(a->vertices.size(), outline.size());
  // Compared without tolerance: the first vertices are the outline points themselves, and further
  // ones may follow for the rim.
  for (size_t i = 0; i < outline.size(); ++i) EXPECT_EQ(glm::vec2(a->vertices[i]), outline[i]);

  // Different bases really are different shapes.
  EXPECT_NE(PieceShapeGenerator::Outline(1, 1, "C"), PieceShapeGenerator::Outline(1, 2, "C"));
}

TEST(PieceShapeGeneratorTest, RejectsUnknownBasesAndVariants) {
  // Inputs that name no template: indices just outside the grid or negative, and variants with the
  // wrong case, letter order or length.
  struct Bad {
    int row, col;
    std::string variant;
  };
  const std::vector<Bad> cases = {{0, 1, "C"}, {6, 1, "C"},  {1, 0, "C"},  {1, 6, "C"},
                                  {1, 1, "c"}, {1, 1, ""},   {1, 1, "TB"}, {1, 1, "LT"},
                                  {1, 1, "X"}, {-1, 3, "T"}, {3, 3, "TLR"}};
  for (const Bad& bad : cases) {
    // Both entry points must refuse, so a bad request cannot reach the shared meshes through
    // BuildMesh.
    EXPECT_THROW(PieceShapeGenerator::Outline(bad.row, bad.col, bad.variant), std::invalid_argument)
        << bad.row << bad.col << bad.variant;
    EXPECT_THROW(PieceShapeGenerator::BuildMesh(bad.row, bad.col, bad.variant),
                 std::invalid_argument)
        << bad.row << bad.col << bad.variant;
  }
}

}  // namespace
