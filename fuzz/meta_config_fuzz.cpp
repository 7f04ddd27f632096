// Opens the input as a configuration file, as the Open command does (defaults, the file's
// values, the checksum compared); then saves the result as Save does and opens that again:
// nothing may be lost on the way, so the saved file opens without a word and saves to the
// same bytes.

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/mstream.h>

#include "config/config_file.h"
#include "config/config_schema.h"
#include "fuzz_support.h"

namespace {

ConfigFileLoad open(ConfigurationPool& pool, const void* data, std::size_t size)
{
    wxMemoryInputStream input(data, size);
    return loadConfigurationFile(pool, input);
}

std::string save(ConfigurationPool& pool)
{
    wxMemoryOutputStream output;
    FUZZ_CHECK(writeConfiguration(pool, output) == ConfigPoolStatus::noError);
    return fuzz::bytesOf(output);
}

struct Pools {
    Pools()
    {
        buildConfigurationPool(opened);
        buildConfigurationPool(reopened);
    }
    ConfigurationPool opened;
    ConfigurationPool reopened;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Pools pools;

    const ConfigFileLoad load = open(pools.opened, data, size);
    FUZZ_CHECK(load.status == ConfigPoolStatus::noError || load.status == ConfigPoolStatus::incompleteRead ||
               load.status == ConfigPoolStatus::error);
    FUZZ_CHECK((load.status == ConfigPoolStatus::error) == !load.errors.IsEmpty());
    FUZZ_CHECK(load.checksumCompared == !load.hasItemsInError());
    FUZZ_CHECK(!load.checksumCompared || load.calculated.length() == 4);

    const std::string text = save(pools.opened);
    const ConfigFileLoad again = open(pools.reopened, text.data(), text.size());
    FUZZ_CHECK(again.loadsSilently() && again.checksumCompared);
    FUZZ_CHECK(save(pools.reopened) == text);
    return 0;
}
