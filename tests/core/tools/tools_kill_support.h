#pragma once
// Killing a file-rewriting tool at random moments: the tool runs in a child
// process that gets SIGKILL after a random delay, while the parent watches
// that the data file's name never goes missing. Afterwards the data file must
// hold either its original bytes or the complete new ones.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "support/scripted_interaction.h"

namespace quendra::testing {

// Answers every question with OK or Yes.
class AgreeingInteraction : public ScriptedInteraction {
 public:
  core::Button showMessage(const core::MessageRequest& r) override {
    messages.push_back(r);
    messages.back().checkBox = nullptr;
    if (r.buttons & core::mbOK) return core::mbOK;
    if (r.buttons & core::mbYes) return core::mbYes;
    return core::mbOK;
  }
};

struct KillReport {
  int kept = 0;      // runs that left the original bytes
  int replaced = 0;  // runs that left the complete new bytes
};

// Runs `tool` in a child process. Returns the child's pid once the child has
// started the tool (the fork itself is slow under the sanitizers and must not
// count as part of the rewrite).
inline pid_t StartInChild(const std::function<void()>& tool) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    char go = 1;
    if (::write(fds[1], &go, 1) != 1) ::_exit(3);
    tool();
    ::_exit(0);
  }
  ::close(fds[1]);
  char go = 0;
  if (pid > 0 && ::read(fds[0], &go, 1) != 1) go = 0;
  ::close(fds[0]);
  return pid;
}

// How long `tool` takes to the end in a child process.
inline std::chrono::microseconds TimeInChild(const std::function<void()>& tool) {
  pid_t pid = StartInChild(tool);
  auto start = std::chrono::steady_clock::now();
  int status = 0;
  ::waitpid(pid, &status, 0);
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// `prepare` puts the original file in place; `tool` runs the rewrite (in the
// child); `read` gives the data file's bytes, `exists` whether its name is there.
inline KillReport KillAtRandomPoints(int runs, std::chrono::microseconds longest, std::uint32_t seed,
                                     const std::function<void()>& prepare, const std::function<void()>& tool,
                                     const std::string& path, const std::string& original,
                                     const std::string& expected,
                                     const std::function<std::string(const std::string&)>& read) {
  KillReport report;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<long long> delay(0, longest.count());
  for (int run = 0; run < runs; ++run) {
    prepare();
    auto wait = std::chrono::microseconds(delay(rng));
    pid_t pid = StartInChild(tool);
    EXPECT_GT(pid, 0);
    auto until = std::chrono::steady_clock::now() + wait;
    bool alwaysThere = true;
    while (std::chrono::steady_clock::now() < until) {
      if (::access(path.c_str(), F_OK) != 0) alwaysThere = false;
      ::usleep(100);  // leaves the child the processor on a busy machine
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(alwaysThere) << "run " << run << ": the data file was missing from its name";
    std::string now = read(path);
    if (now == original) {
      ++report.kept;
    } else if (now == expected) {
      ++report.replaced;
    } else {
      ADD_FAILURE() << "run " << run << " (killed after " << wait.count()
                    << " us): the data file is neither the original nor the complete new file ("
                    << now.size() << " bytes)";
    }
  }
  return report;
}

}  // namespace quendra::testing
