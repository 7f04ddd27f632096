// Opens the input as a configuration file and makes from it the files the Write command sends
// (router configuration with the compiled route map, driver script, meta-configuration). Write
// refuses exactly the tables that do not compile, with the compiler's messages, and otherwise
// ends the router configuration with the route map. What the compile itself must give is
// route_compile_fuzz's part, the printed report report_html_fuzz's.

#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/datetime.h>

#include "common/byte_output_stream.h"
#include "configuration_input.h"
#include "output/write_files.h"
#include "routing/route_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ConfigurationPool& pool = fuzz::openedConfiguration(data, size);

    RouteCompiler compiler(pool);
    compiler.readRoutesFromPool();
    ByteOutputStream routeMap;
    const bool valid = compiler.compile(&routeMap);

    // A fixed date keeps runs of one input alike.
    const wxDateTime generated(1, wxDateTime::Jan, 2024, 12, 0, 0);
    ByteOutputStream routerConfig;
    ByteOutputStream driverScript;
    ByteOutputStream metaConfig;
    wxArrayString routeErrors;
    const bool written =
        writeConfigurationFiles(pool, routerConfig, driverScript, metaConfig, &routeErrors, generated);
    FUZZ_CHECK(written == valid);
    if (written) {
        const std::string& config = routerConfig.bytes();
        const std::string& map = routeMap.bytes();
        FUZZ_CHECK(config.size() > map.size() &&
                   config.compare(config.size() - map.size(), map.size(), map) == 0);
        FUZZ_CHECK(!driverScript.bytes().empty() && !metaConfig.bytes().empty());
    } else {
        FUZZ_CHECK(routeErrors == compiler.getErrors());
    }
    fuzz::releaseMessages(pool);
    return 0;
}
