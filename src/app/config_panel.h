#pragma once

#include <wx/panel.h>

// Identifiers of the channel panel's controls. Per-channel controls are the first identifier of
// their kind plus the channel index 0..5.
constexpr int ID_STATIC_LABEL = 10000; // every static label
constexpr int ID_FIRMWARE_VERSION = 10001;
constexpr int ID_SERIAL_NUMBER = 10002;
constexpr int ID_DESCRIPTION = 10003;

constexpr int ID_CHAR_LAYER_BUTTON = 20000;
constexpr int ID_CHANNEL_ENABLE = 20020;
constexpr int ID_CHANNEL_NAME = 20040;
constexpr int ID_CHANNEL_APPLICATION = 20060;
constexpr int ID_SERIAL_SUMMARY = 20080;
constexpr int ID_PROTOCOL = 20100;
constexpr int ID_CHAR_TIMER = 20120;
constexpr int ID_FRAME_SIZE = 20140;
constexpr int ID_EOM_CHAR = 20160;
constexpr int ID_STREAM_TYPE = 20180;
constexpr int ID_SID = 20200;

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
