#pragma once

#include <wx/string.h>

#include "config/config_pool.h"

// Limits shared by routing, outputs and the panel.
constexpr int kChannelCount = 6;  // channels 1..6 for the user, 0..5 in keys
constexpr int kMaxRoutes = 52;    // "Route0" .. "Route51"
constexpr int kMaxStream = 255;   // streams 0..255

// Keys of the configuration items. Per-channel keys are a stem followed by the channel index
// 0..5 (channelKey); route keys are "Route" followed by 0..51 (routeKey).
namespace ConfigKey {
inline const wxString Description = "Description";
inline const wxString FirmwareVersion = "FirmwareVersion";
inline const wxString Serial = "Serial";
inline const wxString FileFormat = "FileFormat";
inline const wxString ChannelCount = "ChannelCount";
inline const wxString RouteCount = "RouteCount";
inline const wxString Route = "Route";
inline const wxString CheckSum = "CheckSum";

inline const wxString IRQ = "IRQ";
inline const wxString IOAddress = "IOAddress";
inline const wxString Handle = "Handle";
inline const wxString Enable = "Enable";
inline const wxString Name = "Name";
inline const wxString Application = "Application";
inline const wxString SID = "SID";
inline const wxString CharTimer = "CharTimer";
inline const wxString EOMChar = "EOMChar";
inline const wxString FrameSize = "FrameSize";
inline const wxString Protocol = "Protocol";
inline const wxString StreamType = "StreamType";
inline const wxString BaudRate = "BaudRate";
inline const wxString DataBits = "DataBits";
inline const wxString StopBits = "StopBits";
inline const wxString Parity = "Parity";
} // namespace ConfigKey

// The words the protocol and stream type items store, exactly as files and routers keep them.
namespace ConfigWord {
inline const wxString Slip = "SLIP";
inline const wxString Modbus = "MODBUS";
inline const wxString Custom = "Custom";
inline const wxString User = "User";
inline const wxString Trunk = "Trunk";
} // namespace ConfigWord

wxString channelKey(const wxString& stem, int channel);
wxString routeKey(int index);

// The channel index (0..5) of a per-channel key, or -1 for any other key.
int channelOfKey(const wxString& key);
// True for "RouteCount" and "Route0".."Route51".
bool isRouteTableKey(const wxString& key);

// The two-letter scheme of the route items' descriptions: "A".."Z", then "BA".."BZ".
wxString routeItemLabel(int index);

// Fills an empty pool with the header lines and the 155 items of a router configuration.
void buildConfigurationPool(ConfigurationPool& pool);

// Sets every item to its default. With onlyUnusedChannels, only the channels at and beyond
// "ChannelCount" are reset, and they are left disabled. The window part of the reset (enabling
// the channel controls) belongs to the caller.
void resetToDefaults(ConfigurationPool& pool, bool onlyUnusedChannels);

// Makes the active flags follow "ChannelCount" and "RouteCount": channels beyond the count become
// inactive, routes below the count active; nothing else changes.
void updateActiveItems(ConfigurationPool& pool);

// The configuration checksum: CRC-16 over the meta-configuration text the pool writes once its
// active flags follow the counts, each line without its end and trailing white space, the
// "CheckSum" line skipped. The pool is left exactly as it was. -1 when no buffer could be had for
// the text.
long computeConfigurationChecksum(const ConfigurationPool& pool);

// Makes the pool ready to be written as a file: the active flags follow the counts and
// "CheckSum" holds the checksum. Saving and writing to a router do this; nobody else needs to.
void stampChecksum(ConfigurationPool& pool);

// The checksum as stored in "CheckSum": four lower-case hexadecimal digits.
wxString formatChecksum(long checksum);
