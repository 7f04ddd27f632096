// Opens the input as a configuration file and makes the printed report of it, as the Print
// command does: whatever the configuration holds, the report is made.

#include <cstddef>
#include <cstdint>

#include "configuration_input.h"
#include "output/report_html.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::BuiltPool pool;
    fuzz::openConfiguration(pool, data, size);
    updateActiveItems(pool); // as the window's refresh after Open does

    wxString report;
    configurationToHtml(pool, report);
    FUZZ_CHECK(!report.empty());
    fuzz::releaseMessages(pool);
    return 0;
}
