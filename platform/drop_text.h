// The text a drop carries, turned into plain paths.
#pragma once

#include <string>

// Turns a dropped list (file:// URIs, percent-encoded, or plain paths; one a
// line, ended by "\n" or "\r\n") into plain paths joined by "\n".
//
// The list is cut into entries at its line ends first, and each entry is
// decoded on its own. An entry whose decoded path is empty or holds a line
// feed or a NUL (from "%0A" or "%00") is left out, and the entries after it
// keep their order; a list with no usable entry gives "".
std::string DecodeDroppedPaths(const std::string& text);
