/*
 * Holds the process-wide list of layer names, where a layer's id is its index, and a separate
 * table of draw ranks indexed by id. Registering only appends, so ids stay valid, and SetDrawOrder
 * rewrites the ranks without touching them.
 */
#include "platform/render/sorting_layers.h"

#include <limits>

namespace engine {

namespace {
std::vector<std::string>& Names() {
  static std::vector<std::string> names{"Default"};
  return names;
}
// The overlay layer's id once registered, else -1.
int& OverlayId() {
  static int id = -1;
  return id;
}
}  // namespace

int SortingLayers::Register(const std::string& name) {
  int id = IdOf(name);
  if (id >= 0) return id;
  Names().push_back(name);
  id = static_cast<int>(Names().size()) - 1;  // ranks of new layers follow their ids
  if (name == kOverlayName) OverlayId() = id;
  return id;
}

int SortingLayers::IdOf(const std::string& name) {
  auto& n = Names();
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& SortingLayers::NameOf(int id) {
  static const std::string none;
  auto& n = Names();
  return (id >= 0 && id < static_cast<int>(n.size())) ? n[id] : none;
}

namespace {
std::vector<int>& Ranks() {
  static std::vector<int> ranks{0};
  return ranks;
}
}  // namespace

int SortingLayers::Order(int id) {
  auto& r = Ranks();
  if (id < 0) return -1;
  if (id == OverlayId()) return std::numeric_limits<int>::max();
  // Registered since the last SetDrawOrder: the id lies above every rank in the table, so the
  // layer draws after those.
  if (id >= static_cast<int>(r.size())) return id;
  return r[id];
}

void SortingLayers::SetDrawOrder(const std::vector<std::string>& names) {
  for (const auto& n : names) Register(n);
  auto& r = Ranks();
  const int count = static_cast<int>(Names().size());
  r.assign(count, 0);
  int rank = 0;
  std::vector<bool> placed(count, false);
  for (const auto& n : names) {
    int id = IdOf(n);
    // A name listed twice keeps its first place.
    if (placed[id]) continue;
    placed[id] = true;
    r[id] = rank++;
  }
  // The rest follow in id order: with ids 0 to 3 and names for 2 and 1, the ranks of ids 0, 1, 2,
  // 3 become 2, 1, 0, 3.
  for (int id = 0; id < count; ++id)
    if (!placed[id]) r[id] = rank++;
}

}  // namespace engine
