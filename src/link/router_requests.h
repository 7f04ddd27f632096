#pragma once

#include <cstddef>

#include <wx/string.h>

#include "link/config_message.h"

// The command letters of the requests the procedures send; each is answered by its lower-case
// letter.
namespace RouterCommand {
constexpr char kVersion = 'V';
constexpr char kDeviceInfo = 'S';
constexpr char kAttributes = 'I';
constexpr char kGetPiece = 'G';
constexpr char kPutPiece = 'P';
constexpr char kMove = 'M';
constexpr char kMakeDirectory = 'C';
constexpr char kDelete = 'D';
} // namespace RouterCommand

// One builder per request the procedures send, each with the sequence number it carries (its low
// 8 bits go on the wire) and exactly the payload the router expects. File names are device
// paths ("\mconfig.mtb").
namespace RouterRequest {

// The most file bytes one `P` piece carries: the payload less its flags byte.
constexpr std::size_t kPieceBytes = ConfigMessage::kMaxPayload - 1;

ConfigMessage version(int sequence);
ConfigMessage deviceInfo(int sequence);
// `I`: the file's name, no flags byte.
ConfigMessage attributes(int sequence, const wxString& file);
// `G`: the first piece names the file; each further one is a flags byte alone.
ConfigMessage firstPiece(int sequence, const wxString& file);
ConfigMessage nextPiece(int sequence);
// `P`: the opening request names the file and carries no data; each further one carries up to
// kPieceBytes, flagged when more of the file follows it.
ConfigMessage openFile(int sequence, const wxString& file);
ConfigMessage filePiece(int sequence, const void* bytes, std::size_t count, bool moreFollows);
// `M`: from and to, each NUL-terminated, after a zero flags byte.
ConfigMessage move(int sequence, const wxString& from, const wxString& to);
// `C` and `D`: the path after a zero flags byte.
ConfigMessage makeDirectory(int sequence, const wxString& path);
ConfigMessage remove(int sequence, const wxString& path);

} // namespace RouterRequest
