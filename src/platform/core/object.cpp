/*
 * Numbers objects from one atomic counter; a copy gets a new id too.
 */
#include "platform/core/object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

Object::Object() : id_(g_nextId++) {}
Object::Object(const Object&) : std::enable_shared_from_this<Object>(), id_(g_nextId++) {}

}  // namespace engine
