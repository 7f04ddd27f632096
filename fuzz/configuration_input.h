#pragma once

#include <cstddef>
#include <string>

#include <wx/mstream.h>

#include "common/byte_output_stream.h"
#include "config/config_file.h"
#include "config/config_schema.h"
#include "fuzz_support.h"

// What the targets that read a configuration file share. Their pools are built once for the
// whole run, since building one costs more than reading a file into it; opening a file resets
// every item first, so nothing of one input is left for the next.
namespace fuzz {

struct BuiltPool : ConfigurationPool {
    BuiltPool() { buildConfigurationPool(*this); }
};

// Opens the bytes as the Open command opens a file.
inline ConfigFileLoad openConfiguration(ConfigurationPool& pool, const void* data, std::size_t size)
{
    wxMemoryInputStream input(data, size);
    return loadConfigurationFile(pool, input);
}

// Reads the bytes into the pool as Open does, leaving out the comparison of the checksum: it
// changes nothing in the pool (a file with any values can carry the right checksum), and what
// it finds is meta_config_fuzz's to check.
inline void readConfiguration(ConfigurationPool& pool, const void* data, std::size_t size)
{
    resetToDefaults(pool, false);
    wxMemoryInputStream input(data, size);
    pool.readValuesFromStream(input);
}

// Reads the bytes into the run's pool (readConfiguration), with the window's refresh of the
// active items that follows Open.
inline ConfigurationPool& openedConfiguration(const void* data, std::size_t size)
{
    static BuiltPool pool;
    readConfiguration(pool, data, size);
    updateActiveItems(pool);
    return pool;
}

// Lets go of the messages the input's reading left in the pool, which would otherwise be freed
// by the next input's reading: libFuzzer takes an input that allocates more than it frees for a
// possible leak, runs it again and checks for leaks, and after a thousand such inputs stops
// checking for leaks at all. (A read of nothing clears the messages and changes no value.)
inline void releaseMessages(ConfigurationPool& pool)
{
    const char nothing = 0;
    wxMemoryInputStream empty(&nothing, 0);
    pool.readValuesFromStream(empty);
}

// Saves the configuration as the Save command does, which never fails in memory.
inline std::string savedConfiguration(ConfigurationPool& pool)
{
    ByteOutputStream output;
    FUZZ_CHECK(writeConfiguration(pool, output) == ConfigPoolStatus::noError);
    return output.bytes();
}

} // namespace fuzz
