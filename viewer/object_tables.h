// The tables an object file keeps beside its code and data. Where an ELF
// header stands (a program, a library, an object file, each member of a
// static library or a kernel module), its section headers tell exactly
// where the file's symbols, their names, its relocations, hash tables,
// dynamic entries, notes and unwinding tables lie, and where the section
// headers themselves do. None of them holds a picture, but their records of
// small numbers and runs of 0 and 0xFF score as glyphs one byte wide: a
// static library is little else between its members' code. The finder keeps
// them out of its regions as it keeps out a colour picture's pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "viewer/bitmap_regions.h"
#include "viewer/picture_headers.h"

// Adds to `found` the tables of each ELF file whose header starts at
// bytes[0 .. starts) (file position `position` on; the file is `fileSize`
// bytes), as pictures of no bits per pixel (width and bits 0, the header
// the table's first byte), in file order. The section headers are read
// through `read`, wherever they lie. A header counts only where the
// section headers are whole within the file and every one is sound: the
// first all 0 as the format has it, each of a type the format defines,
// each table of the record size its type has, each within the file, no two
// overlapping. A program's header in a memory dump, whose section headers
// were never loaded, is so passed over.
void FindObjectTables(const uint8_t* bytes, size_t starts, int64_t position, int64_t fileSize,
                      const ReadBytesAt& read, std::vector<HeaderPicture>& found);
