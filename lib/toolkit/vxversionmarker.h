#pragma once

// A program's four-part version, embedded in its executable as a marker string
// that fileVersion() finds by reading the file: the prefix below followed by
// "major.minor.release.build" and a zero byte. Expand the macro once, at file
// scope, in the program's main.cpp (an object file the linker always keeps):
//
//   #include "vxversionmarker.h"
//   VX_EMBED_FILE_VERSION()
//
// The version comes from CMake's project(VERSION ...) through cvversion.h.

#include "cvversion.h"

#define VX_VERSION_MARKER_PREFIX "\x7f" "VXFILEVERSION="

#define VX_EMBED_FILE_VERSION_TEXT(version)                                                                   \
    [[gnu::used]] static const char vxFileVersionMarker[] = VX_VERSION_MARKER_PREFIX version;

#define VX_EMBED_FILE_VERSION() VX_EMBED_FILE_VERSION_TEXT(CV_VERSION_FULL)
