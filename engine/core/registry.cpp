/*
 * Maps ids to live objects for weak handles: constructing an Object takes a slot in the current
 * Runtime's registry, destroying it gives the slot back.
 */
#include <atomic>
#include <cassert>

#include "engine/core/runtime_internal.h"

namespace engine {

namespace {
// Process-wide, so a handle from an earlier Runtime never matches an object of a later one.
std::atomic<std::uint32_t> nextSerial{1};
}  // namespace

ObjectId Registry::Add(Object* object) {
  std::uint32_t index;
  if (free_.empty()) {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  } else {
    // The process's first object gets {1, 1}; once it is gone, the next reuses slot 1 as {1, 2}
    // and the old id no longer resolves.
    index = free_.back();
    free_.pop_back();
  }
  std::uint32_t serial = nextSerial.fetch_add(1);
  slots_[index] = {object, serial};
  return {index, serial};
}

void Registry::Remove(ObjectId id) {
  // A repeated Remove must stop here: pushing the index twice would give two objects the same
  // slot.
  if (Resolve(id) == nullptr) return;
  slots_[id.index] = {};
  free_.push_back(id.index);
}

Object::Object() {
  Runtime* runtime = Runtime::CurrentOrNull();
  assert(runtime != nullptr && "Engine objects need a live Runtime: create one first");
  id_ = runtime->Internals().registry.Add(this);
}

Object::~Object() {
  if (Runtime* runtime = Runtime::CurrentOrNull()) runtime->Internals().registry.Remove(id_);
}

Object* detail::ResolveObject(ObjectId id) {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime == nullptr ? nullptr : runtime->Internals().registry.Resolve(id);
}

}  // namespace engine
