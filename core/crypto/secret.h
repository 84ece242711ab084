/*
 * Holds a password and overwrites its buffer through clear() on destruction, before an assignment
 * and in an object that was moved from.
 */
#pragma once
// A string for passwords and key material that is wiped when it goes away.

#include <string>
#include <utility>

namespace quendra::core {

void SecureWipe(void* data, std::size_t size);

class SecretString {
 public:
  SecretString() = default;
  explicit SecretString(std::string value) : value_(std::move(value)) {}
  SecretString(const SecretString& other) : value_(other.value_) {}
  // Moving a short string copies its characters instead of handing over a buffer, so the source is
  // wiped too.
  SecretString(SecretString&& other) noexcept : value_(std::move(other.value_)) { other.clear(); }
  SecretString& operator=(const SecretString& other) {
    if (this != &other) {
      // Wiped first, because the assignment may free the old buffer with the password still in it.
      clear();
      value_ = other.value_;
    }
    return *this;
  }
  SecretString& operator=(SecretString&& other) noexcept {
    if (this != &other) {
      clear();
      value_ = std::move(other.value_);
      other.clear();
    }
    return *this;
  }
  ~SecretString() { clear(); }

  const std::string& str() const { return value_; }
  bool empty() const { return value_.empty(); }
  std::size_t size() const { return value_.size(); }
  void clear() {
    // The whole capacity is wiped, since a longer earlier value can leave characters past the
    // current end.
    SecureWipe(value_.data(), value_.capacity());
    value_.clear();
  }
  friend bool operator==(const SecretString& a, const SecretString& b) {
    return a.value_ == b.value_;
  }

 private:
  std::string value_;
};

}  // namespace quendra::core
