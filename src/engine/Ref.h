#pragma once
// Safe handles. Every scene object and component carries a life token; a Ref holds a weak
// link to it, so a handle to something destroyed, or left behind by a scene that has ended,
// reads as null instead of dangling.
#include <memory>

namespace engine {

struct LifeToken {};

class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<LifeToken>()) {}
  Lifetime(const Lifetime&) : token_(std::make_shared<LifeToken>()) {}
  Lifetime& operator=(const Lifetime&) { return *this; }
  std::weak_ptr<LifeToken> Watch() const { return token_; }
  bool Alive() const { return token_ != nullptr; }
  // After this every Ref to the owner reads as null.
  void End() { token_.reset(); }

 private:
  std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

  void Reset(T* target) {
    ptr_ = target;
    life_ = target ? target->Life().Watch() : std::weak_ptr<LifeToken>();
  }
  T* Get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};

}  // namespace engine
