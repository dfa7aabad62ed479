#pragma once

#include <cstddef>

// The version note that Corvanta's setup program carries in its file, so that a downloaded
// setup program can be told apart without running it. The note is the marker, then the lines
// "ProductName=<name>" and "ProductVersion=<version>", each ended by a line feed, then a NUL.
// Readers find it by scanning the file's bytes, so it fits any executable format.
#define CORVANTA_VERSION_NOTE_MARKER \
    "\x7f"                           \
    "Corvanta-Version-Note/1\n"

// Embeds the note in the program that expands it, in a section of its own; "used" keeps it in
// the file although no code reads it.
#define CORVANTA_EMBED_VERSION_NOTE(productName, productVersion)                                       \
    __attribute__((used, section("corvanta_version_note"))) static const char kCorvantaVersionNote[] = \
        CORVANTA_VERSION_NOTE_MARKER "ProductName=" productName "\nProductVersion=" productVersion "\n"

// The most bytes a note may hold after its marker, its NUL included.
inline constexpr size_t kVersionNoteLimit = 1024;
