/*
 * Runs a complete configuration write with route compilation as its gate: the script and meta
 * streams are touched only after the routes compile.
 */
#include "output/write_files.h"

#include "config/config_file.h"
#include "output/driver_script.h"
#include "output/router_config.h"
#include "routing/route_compiler.h"

const wxString kRouteTableInvalidCaption = "Routing Table Invalid";
const wxString kRouteTableInvalidText =
    "The routing table contains errors.\nYou must fix the errors in the route setup window";

bool writeConfigurationFiles(ConfigurationPool& pool, wxOutputStream& routerConfig, wxOutputStream& driverScript,
                             wxOutputStream& metaConfig, wxArrayString* routeErrors, const wxDateTime& now)
{
    RouteCompiler compiler(pool);
    // Without this the compiler's route list is empty and compile fails.
    compiler.readRoutesFromPool();
    // Must precede compile, which appends its route lines to this stream.
    writeRouterConfiguration(pool, routerConfig, now);
    if (!compiler.compile(&routerConfig)) {
        if (routeErrors)
            *routeErrors = compiler.getErrors();
        return false;
    }
    writeDriverScript(pool, driverScript, now);
    writeConfiguration(pool, metaConfig);
    return true;
}
