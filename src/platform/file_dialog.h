// The system's file-open dialog, and files named on the command line. Implemented in
// gtk/file_dialog.cpp.
#pragma once
#include <cstdint>
#include <string>

namespace tv {

// Shows the system's file-open dialog; the full chosen path, or "" on cancel or failure.
// filter is "Name|*.ext;type/subtype|Name2|*.ext2": name patterns match case-insensitively, a file
// type (MIME) matches files of that type. The title and filter names are shown in the player's
// language. Without a default path the dialog starts in the working directory, which is kept; the
// player's Pictures folder and the installed sample pictures are among its places.
std::string askOpenFile(const std::string& title, const std::string& defaultPath, const std::string& filter,
                        std::int64_t filterIndex);

// The path of a file named on the command line: a path (or the name of a file that exists) as it is,
// a file:// URI, as launchers pass, decoded to its path; "" for a URI of what is not a file here.
std::string pathOfNamedFile(const std::string& name);

}  // namespace tv
