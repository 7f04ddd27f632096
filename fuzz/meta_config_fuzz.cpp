// Opens the input as a configuration file, as the Open command does (defaults, the file's
// values, the checksum compared), and checks what the command is told about it. Saving what was
// read is meta_config_save_fuzz's part.

#include <cstddef>
#include <cstdint>

#include "configuration_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::BuiltPool pool;

    const ConfigFileLoad load = fuzz::openConfiguration(pool, data, size);
    FUZZ_CHECK(load.status == ConfigPoolStatus::noError || load.status == ConfigPoolStatus::incompleteRead ||
               load.status == ConfigPoolStatus::error);
    FUZZ_CHECK((load.status == ConfigPoolStatus::error) == !load.errors.IsEmpty());
    FUZZ_CHECK(load.checksumCompared == !load.hasItemsInError());
    FUZZ_CHECK(!load.checksumCompared || load.calculated.length() == 4);
    fuzz::releaseMessages(pool);
    return 0;
}
