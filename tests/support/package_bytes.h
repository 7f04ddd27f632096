#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <wx/zipstrm.h>

// Firmware package bytes made by hand, for tests and benchmarks that need packages the builder
// would never make. Nothing here depends on the test framework.

// Sets a little-endian 16-bit field of package bytes.
void setField16(std::string& bytes, std::size_t offset, unsigned value);

// A package file around a plain (unmasked) ZIP archive: header, masked archive, trailer.
std::string packageAround(const std::string& archive, const std::string& description = "Handmade");

// Writes a package file as a stream, never holding it whole: the archive is written by fill into
// a ZIP writer (level: its compression level) whose bytes are masked and checked on their way to
// the file. For inputs far larger than memory, such as a manifest of one line of a gigabyte.
bool writePackageStreaming(const std::string& path, const std::function<bool(wxZipOutputStream&)>& fill,
                           int level = -1, const std::string& description = "Streamed");

// Fillers for writePackageStreaming: the hostile archives the tests and benchmarks share.
// A manifest whose first line after the directives is one line of a gigabyte (deflated to a few
// megabytes at level 9), then a small file.
bool fillGigabyteLineManifest(wxZipOutputStream& zip);
// A manifest naming each of count stored one-byte members "m/0", "m/1", ..., and the members.
bool fillManyMembers(wxZipOutputStream& zip, int count);
