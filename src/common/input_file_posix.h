#pragma once

#include "common/input_file.h"

// The kind of a file from the st_mode of its stat. Part of the POSIX seam (input_file_posix.cpp).
FileKind fileKindOfMode(unsigned mode);
