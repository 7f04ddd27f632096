#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

// Pictures built into the program, one family drawn pixel-exact at 32 x 32 on light grey
// (192, 192, 192), which is their transparent colour.
enum class Artwork {
    New,         // blank configuration
    Open,        // configuration file from disk
    Save,        // configuration file to disk
    DeviceRead,  // configuration coming from the router
    DeviceWrite, // configuration going to the router
    Routes,      // the route table
    Print,       // the printed report
    Exit,        // leaving the program
    Alert,       // warning triangle of the error dialog
};

wxBitmap artworkBitmap(Artwork picture);

// The application icon (resource "A"), in the sizes window managers ask for.
wxIcon applicationIcon();
