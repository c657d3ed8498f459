#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/uncopied.h"

namespace engine {

class Graphic;

// Plays keyframes on its own object while it is enabled and active: the local scale, the local
// z angle, an offset of the local position, and the alpha of a UI graphic's colour. Each time
// it is enabled it starts again from time 0 and takes the node's pose of that moment as the
// rest pose the keys are relative to: scale and alpha keys multiply the rest values, angle and
// position keys are added to them. Disabled (itself, its object or a parent, or destroyed), it
// puts the rest pose back. Something else moving the node meanwhile (a layout) moves the rest
// pose with it.
//
// A track without keys leaves its property alone. Keys are in time order; before a track's
// first key it holds the first value, after its last the last one, and between two keys the
// first key's ease shapes the way. With loop the play wraps at length() (the latest key of all
// tracks); without, it stops there and holds the end pose. Game time by default, so a paused
// game pauses it too.
class Animator : public Cloneable<Animator> {
 public:
  enum class Ease { Linear, Smooth };  // Smooth: slow out of the key and into the next
  template <class T>
  struct Key {
    float time = 0;  // seconds
    T value{};
    Ease ease = Ease::Linear;
  };

  std::vector<Key<Vector3>> scale;     // factors of the rest scale
  std::vector<Key<float>> rotationZ;   // degrees added to the rest angle
  std::vector<Key<Vector3>> position;  // added to the rest local position
  std::vector<Key<float>> alpha;       // factor of the rest alpha
  bool loop = true;
  bool unscaledTime = false;
  // Null: the Graphic on this object. Instantiate does not remap this reference.
  Ref<Graphic> graphic;

  // The latest key of any track, in seconds.
  float length() const;
  // Seconds into the play (wrapped when looping).
  float time() const { return state_->time; }
  // Enabled, active, and (without loop) not yet at the end.
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // One animated property: where it rests, the offset last applied and what that wrote, so a
  // change made by someone else shows as a difference.
  template <class T>
  struct Channel {
    T rest{}, offset{}, written{};
    bool driven = false;
  };
  struct State {
    float time = 0;
    Channel<Vector3> scale, euler, position;
    Channel<float> alpha;
  };
  Graphic* target() const;
  void Capture();
  void Apply(bool rest);

  Uncopied<State> state_;
};

}  // namespace engine
