// Whether a message catalogue (.mo) is whole before the C library's gettext is let near it: gettext
// trusts every offset in the file, so a damaged one crashes the program or blanks its texts.
#pragma once
#include <string>
#include <string_view>

namespace tv {

// What is wrong with the bytes of a GNU message catalogue, in a few English words for a message on
// standard error; "" when its header, its tables and every string they name lie whole in the file.
std::string catalogueFault(std::string_view bytes);

}  // namespace tv
