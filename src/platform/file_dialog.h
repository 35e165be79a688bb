// The system's file-open dialog. Implemented in gtk/file_dialog.cpp.
#pragma once
#include <cstdint>
#include <string>

namespace tv {

// Shows the system's file-open dialog; the full chosen path, or "" on cancel or failure.
// filter is "Name|*.ext|Name2|*.ext2"; patterns match case-insensitively. The working directory is kept.
std::string askOpenFile(const std::string& title, const std::string& defaultPath, const std::string& filter,
                        std::int64_t filterIndex);

}  // namespace tv
