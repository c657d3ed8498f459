/*
 * Forwards each query to the current engine, so the values are those of whichever engine is
 * current at the call and nothing is stored here.
 */
#include "platform/core/time.h"

#include "platform/core/engine.h"

namespace engine {

float Time::deltaTime() { return Engine::Current().deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
double Time::time() { return Engine::Current().time(); }
double Time::realtimeSinceStartup() { return Engine::Current().realTime(); }
uint64_t Time::frameCount() { return Engine::Current().frameCount(); }
float Time::timeScale() { return Engine::Current().timeScale; }
// Negative scales become 0, so -1 pauses game time.
void Time::SetTimeScale(float s) { Engine::Current().timeScale = s < 0 ? 0 : s; }

}  // namespace engine
