#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

// A weak reference to a game object or a component: it reads as null once its target has been
// destroyed (at the end of the frame of the Destroy call). Cheap to copy; compare by identity.
// Get() is valid until the next destroy pass; don't keep the pointer across frames.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  // From the object itself; null for a null pointer.
  explicit Handle(const T* target) {
    if (target != nullptr) id_ = ObjectOf(target)->Id();
  }
  // A handle to a derived type converts to a handle to its base.
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Handle(const Handle<U>& other)
      : id_(other.Id()) {}

  T* Get() const {
    Object* object = detail::ResolveObject(id_);
    if (object == nullptr) return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<T*>(object);
    } else {
      return dynamic_cast<T*>(object);
    }
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  ObjectId Id() const { return id_; }
  void Reset() { id_ = {}; }

  template <class U>
  bool operator==(const Handle<U>& other) const {
    return id_ == other.Id();
  }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  // For handle casts only: a handle to the object with this id, which must be a T.
  static Handle FromId(ObjectId id) {
    Handle handle;
    handle.id_ = id;
    return handle;
  }

 private:
  static const Object* ObjectOf(const T* target) {
    if constexpr (std::is_base_of_v<Object, T>) {
      return target;
    } else {
      return dynamic_cast<const Object*>(target);
    }
  }

  ObjectId id_;
};

// The handle as a handle to Derived when its target is a Derived (checked now); null otherwise.
template <class Derived, class Base>
Handle<Derived> HandleCast(const Handle<Base>& handle) {
  if (dynamic_cast<Derived*>(handle.Get()) == nullptr) return {};
  return Handle<Derived>::FromId(handle.Id());
}

}  // namespace engine
