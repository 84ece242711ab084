#pragma once
// The wait cursor for the length of a scope, or until release().

#include <QApplication>

namespace quendra::app {

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { release(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  void release() {
    if (released_) return;
    QApplication::restoreOverrideCursor();
    released_ = true;
  }

 private:
  bool released_ = false;
};

}  // namespace quendra::app
