#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

// Pictures built into the program, one family drawn pixel-exact at 32 x 32 on light grey
// (192, 192, 192), which is their transparent colour.
enum class Artwork {
    newConfiguration,         // blank configuration
    open,        // configuration file from disk
    save,        // configuration file to disk
    deviceRead,  // configuration coming from the router
    deviceWrite, // configuration going to the router
    routes,      // the route table
    print,       // the printed report
    exit,        // leaving the program
    alert,       // warning triangle of the error dialog
};

wxBitmap artworkBitmap(Artwork picture);

// The application icon (resource "A"), in the sizes window managers ask for.
wxIcon applicationIcon();
