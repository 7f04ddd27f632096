// The route setup command of the main window.

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "app/main_frame.h"
#include "config/config_schema.h"
#include "routing/route_compiler.h"
#include "routing/ui/route_setup_dialog.h"

namespace {

// Validates a control and stores its value in the pool through its item validator; the
// validator tells the user what is wrong.
bool storeControl(wxWindow* control, wxWindow* parent)
{
    wxValidator* validator = control ? control->GetValidator() : nullptr;
    return validator && validator->Validate(parent) && validator->TransferFromWindow();
}

// The stored route table, to tell whether the dialog changed it.
wxArrayString storedRoutes(const ConfigurationPool& pool)
{
    wxArrayString routes;
    routes.Add(poolText(pool, ConfigKey::RouteCount));
    for (int i = 0; i < kMaxRoutes; ++i)
        routes.Add(poolText(pool, routeKey(i)));
    return routes;
}

} // namespace

void MainFrame::onRoutes(wxCommandEvent&)
{
    // Routes are checked against the channels' enables, SIDs and stream types: those must be in
    // the pool first, for all six channels whatever the channel count.
    for (const ChannelControls& channel : channels_) {
        for (wxWindow* control : {static_cast<wxWindow*>(channel.enable), static_cast<wxWindow*>(channel.sid),
                                  static_cast<wxWindow*>(channel.streamType)}) {
            if (!storeControl(control, this))
                return;
        }
    }

    RouteCompiler compiler(pool_);
    compiler.readRoutesFromPool();
    const wxArrayString before = storedRoutes(pool_);
    RouteSetupDialog dialog(this, &compiler, "Route Setup");
    dialog.ShowModal(); // its OK stores the routes; Cancel leaves the pool as it was
    if (storedRoutes(pool_) != before)
        markModified();
}
