#pragma once
// Packing files into a standard ZIP archive (deflate, level 7) with libzip.

#include <string>
#include <vector>

#include "archive/zip_progress.h"

namespace quendra::archive {

// What Create archive packs from its source.
enum class ArchiveSource {
  Folder,        // every file of the folder
  ProgramFiles,  // only the program's own files (*.rec, *.qes, *.chk, *.not, *.log, *.inc)
  SingleFile,
};

struct ZipInput {
  std::string path;       // the file to read
  std::string entryName;  // the name stored in the archive ("/" between folders)
};

// The files to pack, in name order. A folder source stores paths relative to
// it; subfolders are visited when `subfolders` is set (folder links are not
// followed, and only regular files are packed). `exclude` (the archive being
// written, when it lies inside the folder) is left out.
std::vector<ZipInput> CollectFiles(const std::string& source, ArchiveSource kind, bool subfolders,
                                   const std::string& exclude = {});

// True for the names the ProgramFiles choice packs (extension in any letter case).
bool IsProgramFile(const std::string& fileName);

struct ZipWriteResult {
  ZipStatus status = ZipStatus::Failed;
  std::string error;  // what failed (libzip's or the platform's message)
};

// Writes `files` into a new archive at zipPath. The archive is written under a
// temporary name and renamed over zipPath only when complete; a cancelled or
// failed run leaves zipPath as it was.
ZipWriteResult WriteZip(const std::string& zipPath, const std::vector<ZipInput>& files,
                        const ZipCallbacks& callbacks);

}  // namespace quendra::archive
