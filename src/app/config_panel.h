#pragma once

#include <wx/panel.h>

// Identifiers of the channel panel's controls. Per-channel controls are the first identifier of
// their kind plus the channel index 0..5.
enum ConfigPanelId {
    ID_STATIC_LABEL = 10000, // every static label
    ID_FIRMWARE_VERSION = 10001,
    ID_SERIAL_NUMBER = 10002,
    ID_DESCRIPTION = 10003,

    ID_CHAR_LAYER_BUTTON = 20000,
    ID_CHANNEL_ENABLE = 20020,
    ID_CHANNEL_NAME = 20040,
    ID_CHANNEL_APPLICATION = 20060,
    ID_SERIAL_SUMMARY = 20080,
    ID_PROTOCOL = 20100,
    ID_CHAR_TIMER = 20120,
    ID_FRAME_SIZE = 20140,
    ID_EOM_CHAR = 20160,
    ID_STREAM_TYPE = 20180,
    ID_SID = 20200,
};

// The main window's client area: the device information and, in four framed groups, one row of
// settings per channel. It holds no configuration data: the main window binds its controls to
// the pool's items through validators and handles their events.
class ConfigPanel : public wxPanel {
public:
    ConfigPanel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style);

private:
    wxSizer* createDeviceInformation();
    wxSizer* createChannelsGroup();
    wxSizer* createCharacterLayerGroup();
    wxSizer* createPacketLayerGroup();
    wxSizer* createStreamsGroup();
};
