#pragma once

#include <memory>

namespace engine {

/// Liveness shared between an object and every Ref to it; cleared when the object is destroyed.
struct LifeToken {
    bool alive = true;
};

/// A non-owning reference to a scene object or component that reads as null once its target is
/// destroyed, so fields may hold other objects across frames safely.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target, std::shared_ptr<LifeToken> token) : ptr_(target), token_(std::move(token)) {}
    /// Converts from a Ref to a derived type.
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : ptr_(other.RawUnchecked()), token_(other.Token()) {}

    /// The target, or nullptr when unset or destroyed.
    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

    /// For conversions only; may dangle.
    T* RawUnchecked() const { return ptr_; }
    const std::shared_ptr<LifeToken>& Token() const { return token_; }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace engine
