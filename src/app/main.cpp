#include <wx/app.h>

#include "app/config_tool_app.h"

wxIMPLEMENT_APP_NO_MAIN(ConfigToolApp);

int main(int argc, char** argv)
{
    // The window toolkit needs a display to start; help and the version need none.
    if (answerWithoutDisplay(argc, argv))
        return 0;
    return wxEntry(argc, argv);
}
