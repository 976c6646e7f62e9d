#pragma once

#include <cstdint>

namespace engine {

// The registry key of an engine object: a slot index and the serial number the object got when
// it was registered. Serials are never reused, so a stale id never names a newer object.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t serial = 0;  // 0: no object

  constexpr bool operator==(const ObjectId&) const = default;
};

// The base of everything a weak handle can point to (game objects and components). Registers
// itself with the current Runtime's registry while it lives; created only on the main thread
// while a Runtime exists.
class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }

 protected:
  Object();

 private:
  ObjectId id_;
};

namespace detail {
// The live object with this id in the current Runtime, or null.
Object* ResolveObject(ObjectId id);
}  // namespace detail

}  // namespace engine
