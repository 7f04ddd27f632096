// Reads the input as a meta-configuration file into a new configuration and computes its
// checksum, as Open does; then saves the result and opens it again: nothing may be lost on the
// way, so the second read gives the same text and checksum without any error.

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/mstream.h>

#include "config/config_schema.h"
#include "fuzz_support.h"
#include "new_configuration.h"

namespace {

ConfigPoolStatus readInto(ConfigurationPool& pool, const void* data, std::size_t size)
{
    wxMemoryInputStream input(data, size);
    return pool.readValuesFromStream(input);
}

std::string saved(ConfigurationPool& pool)
{
    wxMemoryOutputStream output;
    FUZZ_CHECK(pool.writeValuesToStream(output) == cpstatNO_ERROR);
    return fuzz::bytesOf(output);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static NewConfiguration first;
    static NewConfiguration second;

    ConfigurationPool& opened = first.reset();
    const ConfigPoolStatus status = readInto(opened, data, size);
    FUZZ_CHECK(status == cpstatNO_ERROR || status == cpstatINCOMPLETE_READ || status == cpstatERROR);
    FUZZ_CHECK((status == cpstatERROR) == !opened.getErrors().IsEmpty());

    const long checksum = computeConfigurationChecksum(opened);
    FUZZ_CHECK(checksum >= 0 && checksum <= 0xFFFF);
    setPoolText(opened, ConfigKey::CheckSum, formatChecksum(checksum));
    const std::string text = saved(opened);

    ConfigurationPool& reopened = second.reset();
    const ConfigPoolStatus again = readInto(reopened, text.data(), text.size());
    FUZZ_CHECK(again == cpstatNO_ERROR || again == cpstatINCOMPLETE_READ);
    FUZZ_CHECK(computeConfigurationChecksum(reopened) == checksum);
    FUZZ_CHECK(saved(reopened) == text);
    return 0;
}
