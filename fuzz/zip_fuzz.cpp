// Feeds arbitrary bytes to the archive restore as a zip file, unpacked into a
// scratch folder three levels below a private root. The first byte picks the
// mode: bit 0 replaces existing files, bit 1 plants an existing file and a
// link to a folder outside before unpacking, bit 2 cancels part-way. No input
// may crash, hang or leak, and nothing may land outside the scratch folder:
// not through ".." or absolute names, not through a link in the archive, not
// through the planted link.

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/zip_reader.h"

namespace {

namespace fs = std::filesystem;

// Archives that claim more than this unpacked are not unpacked: a small input
// can inflate a thousandfold and fill the disk without finding anything new.
constexpr zip_uint64_t kMaxUnpacked = 16u << 20;

[[noreturn]] void Escaped(const std::string& what) {
  std::fprintf(stderr, "zip restore wrote outside its folder: %s\n", what.c_str());
  std::abort();
}

const fs::path& Root() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "quendra-zip-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return root;
}

// Read-only folders from an archive must not stop the clean-up.
void RemoveAll(const fs::path& p) {
  std::error_code ec;
  if (fs::remove_all(p, ec) != static_cast<std::uintmax_t>(-1) && !ec) return;
  for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(p.c_str(), 0700);
  fs::remove_all(p, ec);
}

bool TooBig(const std::uint8_t* data, std::size_t size) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(data, size, 0, &error);
  if (!src) return false;
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (!za) {
    zip_source_free(src);
    return false;  // the restore must refuse it too
  }
  zip_uint64_t total = 0;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n && total <= kMaxUnpacked; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
      total += st.size;
  }
  zip_discard(za);
  return total > kMaxUnpacked || n > 4096;
}

}  // namespace

int ZipFuzzOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  ++data;
  --size;
  if (TooBig(data, size)) return 0;

  const fs::path& root = Root();
  const fs::path zipPath = root / "input.zip";
  const fs::path outside = root / "l1" / "outside";
  const fs::path folder = root / "l1" / "l2" / "l3" / "out";
  fs::create_directories(folder);
  fs::create_directories(outside);
  {
    std::ofstream out(zipPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (mode & 2) {
    std::ofstream(folder / "a.txt") << "kept\n";
    fs::create_directory_symlink(outside, folder / "link");
  }

  int polls = 0;
  quendra::archive::ZipCallbacks callbacks;
  callbacks.progress = [](int percent) {
    if (percent < 0 || percent > 100) std::abort();
  };
  callbacks.cancelled = [&polls, mode] { return (mode & 4) != 0 && ++polls > (mode >> 4); };
  const quendra::archive::UnzipResult result =
      quendra::archive::ExtractZip(zipPath.string(), folder.string(), (mode & 1) != 0, callbacks);
  if (result.status == quendra::archive::ZipStatus::Failed && result.error.empty()) Escaped("a failure without a message");

  // Everything below root is either ours or inside the scratch folder.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path p = it->path();
    if (p == zipPath || p == root / "l1" || p == root / "l1" / "l2" || p == root / "l1" / "l2" / "l3" ||
        p == outside || p == folder)
      continue;
    // A name that merely starts with ".." (such as "..nk") is inside.
    const fs::path rel = p.lexically_relative(folder);
    if (rel.empty() || *rel.begin() == "..") Escaped(p.string());
    if (it->is_symlink(ec) && !((mode & 2) && p == folder / "link")) Escaped("a link: " + p.string());
    if (it->is_symlink(ec)) it.disable_recursion_pending();
  }
  if (ec) Escaped("cannot list the scratch folder: " + ec.message());
  RemoveAll(folder);
  RemoveAll(outside);
  return 0;
}

#ifndef QUENDRA_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return ZipFuzzOneInput(data, size);
}
#endif
