// ClipExport: a copy of a filmed clip leaves the app, the one way a clip ever does; only after the
// parental gate (the caller's duty).
//
// Desktop: the clip is copied into the user's videos folder (what `xdg-user-dir VIDEOS` names,
// when it exists and is not the home folder itself; else the home folder) as "GADGEL clip-0007.webm"
// ("GADGEL clip-0007 (2).webm" and on when taken), and with a real desktop the folder is opened in
// the file manager: `xdg-open FOLDER`, started without a shell, the folder its one argument. The
// page: the Web Share API with the file where the browser has it, else a download.
//
// Every export is one line of the outbound record: {"kind": "clip", "how": "save" | "share" |
// "download", "file": the copy's name, "ok": ...}; nothing of the clip's content is recorded.
// Headless sessions and tests copy only into a folder set for the run (setFolder), else they
// record the line and copy nothing, and never start a program.
//
//   if (gatePassed) rt::ClipExport::saveOrShare(clip.file);
#pragma once
#include <filesystem>
#include <string>

namespace rt {

class ClipExport {
 public:
  // Copies (or shares) the clip; false, logged, when it could not.
  static bool saveOrShare(const std::filesystem::path& clip);
  // The folder a desktop copy goes to (see above).
  static std::filesystem::path videosFolder();
  // For this run only: copies go into `dir` (made when missing) and no program is started.
  static void setFolder(const std::filesystem::path& dir);
  // The name of the copy of `clip` in `dir`: the first of "GADGEL ID.EXT", "GADGEL ID (2).EXT", ...
  // that is free.
  static std::string copyName(const std::filesystem::path& dir, const std::filesystem::path& clip);

  ClipExport() = delete;
};

}   // namespace rt
