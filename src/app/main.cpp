#include <wx/app.h>

#include "app/config_tool_app.h"

wxIMPLEMENT_APP_NO_MAIN(ConfigToolApp);

int main(int argc, char** argv)
{
    // The window toolkit needs a display to start; help and the version need none.
    const int answered = answerWithoutDisplay(argc, argv);
    if (answered >= 0)
        return answered;
    return wxEntry(argc, argv);
}
