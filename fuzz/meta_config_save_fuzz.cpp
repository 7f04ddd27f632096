// Reads the input as Open reads a configuration file, saves the result as Save does and opens
// that again: nothing may be lost on the way, so the saved file opens without a word and saves
// to the same bytes. What opening the input itself tells is meta_config_fuzz's part.

#include <cstddef>
#include <cstdint>
#include <string>

#include "configuration_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::BuiltPool opened;
    static fuzz::BuiltPool reopened;

    fuzz::readConfiguration(opened, data, size);
    const std::string text = fuzz::savedConfiguration(opened);
    const ConfigFileLoad again = fuzz::openConfiguration(reopened, text.data(), text.size());
    FUZZ_CHECK(again.loadsSilently() && again.checksumCompared);
    // Saved again as Save saves, less the checksum's second working out: the open just compared
    // the checksum of these values with the one the file carries, so stamping it anew would put
    // the same text in the same item.
    updateActiveItems(reopened);
    ByteOutputStream resaved;
    FUZZ_CHECK(reopened.writeValuesToStream(resaved) == ConfigPoolStatus::noError);
    FUZZ_CHECK(resaved.bytes() == text);
    fuzz::releaseMessages(opened); // the reopened file, loaded silently, left none
    return 0;
}
