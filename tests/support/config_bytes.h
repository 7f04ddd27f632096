#pragma once

#include <string>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "config/config_file.h"
#include "config/config_schema.h"

// A configuration as Save writes it (its checksum stamped first), as bytes.
inline std::string savedConfigurationBytes(ConfigurationPool& pool)
{
    wxMemoryOutputStream out;
    EXPECT_EQ(writeConfiguration(pool, out), ConfigPoolStatus::noError);
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// A new configuration, every item at its default, as Save writes it.
inline std::string defaultConfigurationBytes()
{
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    return savedConfigurationBytes(pool);
}
