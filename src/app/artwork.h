#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>

// Pictures built into the program, drawn at start-up on light grey (192, 192, 192), which is
// their transparent colour. Stock pictures come from the toolkit's art provider instead.
enum class Artwork {
    DeviceRead,  // configuration coming from the router
    DeviceWrite, // configuration going to the router
    Routes,      // the route table
    Alert,       // warning triangle of the error dialog
};

wxBitmap artworkBitmap(Artwork picture, int size = 32);

// The application icon (resource "A").
wxIcon applicationIcon();
