// Opens the input as a configuration file and makes the printed report of it, as the Print
// command does: whatever the configuration holds, the report is made.

#include <cstddef>
#include <cstdint>

#include "configuration_input.h"
#include "output/report_html.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ConfigurationPool& pool = fuzz::openedConfiguration(data, size);

    wxString report;
    configurationToHtml(pool, report);
    FUZZ_CHECK(!report.empty());
    fuzz::releaseMessages(pool);
    return 0;
}
