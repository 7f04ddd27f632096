/*
 * Builds the request messages for a router, one function per request; nothing is sent or
 * remembered here. Every message starts in request() with a command and the caller's sequence
 * number, then gets its flags and contents. Reading and writing a file each take a series under
 * one command: firstPiece() or openFile() names the file, and the nextPiece() or filePiece() calls
 * that follow carry no name, so they depend on that opening request.
 */
#include "link/router_requests.h"

namespace RouterRequest {

namespace {

ConfigMessage request(char command, int sequence)
{
    ConfigMessage message;
    message.clear();
    message.setCommand(command);
    message.setSequence(sequence);
    return message;
}

// Shared by the requests whose whole content is one path; only the command tells creating from
// deleting.
ConfigMessage pathRequest(char command, int sequence, const wxString& path)
{
    ConfigMessage message = request(command, sequence);
    message.setNoFlags();
    message.appendString(path);
    return message;
}

} // namespace

ConfigMessage version(int sequence)
{
    return request(RouterCommand::kVersion, sequence);
}

ConfigMessage deviceInfo(int sequence)
{
    return request(RouterCommand::kDeviceInfo, sequence);
}

ConfigMessage attributes(int sequence, const wxString& file)
{
    ConfigMessage message = request(RouterCommand::kAttributes, sequence);
    message.appendString(file);
    return message;
}

ConfigMessage firstPiece(int sequence, const wxString& file)
{
    ConfigMessage message = request(RouterCommand::kGetPiece, sequence);
    message.appendFlags(ConfigMessage::kFirstPiece);
    message.appendString(file);
    return message;
}

ConfigMessage nextPiece(int sequence)
{
    ConfigMessage message = request(RouterCommand::kGetPiece, sequence);
    message.appendFlags(ConfigMessage::kMorePieces);
    return message;
}

ConfigMessage openFile(int sequence, const wxString& file)
{
    ConfigMessage message = request(RouterCommand::kPutPiece, sequence);
    message.setFlags(ConfigMessage::kFirstPiece);
    message.appendString(file);
    return message;
}

ConfigMessage filePiece(int sequence, const void* bytes, std::size_t count, bool moreFollows)
{
    ConfigMessage message = request(RouterCommand::kPutPiece, sequence);
    // Flags of 0 mark the last piece: 1200 bytes cut by the caller into 500, 500 and 200 go out
    // with kMorePieces, kMorePieces and 0.
    message.setFlags(moreFollows ? ConfigMessage::kMorePieces : 0);
    message.appendBytes(bytes, count);
    return message;
}

ConfigMessage move(int sequence, const wxString& from, const wxString& to)
{
    ConfigMessage message = request(RouterCommand::kMove, sequence);
    message.setNoFlags();
    // Two names follow each other here, so each is terminated to keep the boundary between them;
    // the source comes first.
    message.appendTerminatedString(from);
    message.appendTerminatedString(to);
    return message;
}

ConfigMessage makeDirectory(int sequence, const wxString& path)
{
    return pathRequest(RouterCommand::kMakeDirectory, sequence, path);
}

ConfigMessage remove(int sequence, const wxString& path)
{
    return pathRequest(RouterCommand::kDelete, sequence, path);
}

} // namespace RouterRequest
