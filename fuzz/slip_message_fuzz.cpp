// Feeds the input to the link's receiving side as bytes arriving at a port: through the port
// input stream and the SLIP decoder into ConfigMessage::readFromStream, polled as the link
// driver's timer polls. The first byte sets how many bytes arrive between two polls (0: all at
// once). Every accepted message is read through each of its accessors and as device
// information, and sent and received again, which must give back the same message.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <wx/datetime.h>
#include <wx/mstream.h>

#include "device/device_info.h"
#include "fuzz_support.h"
#include "link/config_message.h"
#include "link/serial_port.h"
#include "link/serial_port_stream.h"
#include "link/slip_stream.h"

namespace {

// A port whose bytes arrive when the test says so.
class ArrivingPort : public ByteDevice {
public:
    ArrivingPort(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    void arrive(std::size_t count) { arrived_ = std::min(size_, arrived_ + count); }
    bool drained() const { return taken_ == size_; }

    bool isOpen() const override { return true; }
    int read(char* buffer, std::size_t count) override
    {
        const std::size_t n = std::min(count, arrived_ - taken_);
        std::memcpy(buffer, data_ + taken_, n);
        taken_ += n;
        return static_cast<int>(n);
    }
    int write(const char*, std::size_t count) override { return static_cast<int>(count); }
    IoResult close() override { return IoResult::ok; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t arrived_ = 0;
    std::size_t taken_ = 0;
};

struct Receiver {
    Receiver(const std::uint8_t* data, std::size_t size) : port(data, size) {}
    ArrivingPort port;
    PortInputStream portStream{&port};
    SLIPInputStream slip{portStream};

    // Whether the last read delivered a frame, accepted or not.
    bool frameArrived() const { return slip.GetLastError() == wxSTREAM_EOF && slip.LastRead() > 0; }
};

bool isResponseCode(int code)
{
    return code != 0 && std::strchr("vstgpmcdi", code) != nullptr;
}

void checkAccepted(const ConfigMessage& message)
{
    const int length = message.getPayloadLength();
    FUZZ_CHECK(length >= 0 && length <= static_cast<int>(ConfigMessage::kMaxPayload));
    FUZZ_CHECK(message.getFrameLength() == ConfigMessage::kHeaderSize + length + 1);

    // Every reader the procedures use, on whatever the router sent.
    wxString text;
    message.getPayloadString(text, 0);
    FUZZ_CHECK(static_cast<int>(text.length()) == length);
    for (int i = 0; i < length; ++i)
        FUZZ_CHECK(text[i] == wxUniChar(message.getPayloadByte(i)));
    message.getPayloadString(text, 1, 3);
    FUZZ_CHECK(static_cast<int>(text.length()) == std::clamp(length - 1, 0, 3));
    wxMemoryOutputStream payload;
    message.writePayloadToStream(payload, 1);
    FUZZ_CHECK(static_cast<int>(payload.GetLength()) == std::max(length - 1, 0));
    message.getCrc();
    message.getFileLength();
    wxDateTime written;
    message.getTimestamp(written);
    FUZZ_CHECK(!describeMessage(message).empty());
    if (length >= 2) {
        const DeviceInfo info = parseDeviceInfo(message);
        FUZZ_CHECK(info.status == message.getPayloadByte(0));
        FUZZ_CHECK(!info.isWellFormedForConfiguration() || info.isWellFormedForFirmware());
    }

    // It answers the request of its own sequence and upper-case code, and only when its code
    // answers one.
    ConfigMessage request;
    request.setSequence(message.getSequence());
    const int code = message.getCommand();
    request.setCommand(static_cast<char>(code >= 'a' && code <= 'z' ? code - 32 : code));
    FUZZ_CHECK(message.isResponseTo(request) == isResponseCode(code));
    request.setSequence(message.getSequence() + 1);
    FUZZ_CHECK(!message.isResponseTo(request));
}

// Sent and received again, the message comes back the same.
void checkRoundTrip(ConfigMessage message)
{
    wxMemoryOutputStream line;
    SLIPOutputStream framer(line);
    message.writeToStream(framer);
    const std::string bytes = fuzz::bytesOf(line);
    FUZZ_CHECK(bytes.size() >= message.getFrameLength() + 1 && bytes.back() == static_cast<char>(slip::END));

    Receiver receiver(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    receiver.port.arrive(bytes.size());
    ConfigMessage back;
    FUZZ_CHECK(back.readFromStream(receiver.slip));
    FUZZ_CHECK(receiver.port.drained());
    FUZZ_CHECK(back.getSequence() == message.getSequence());
    FUZZ_CHECK(back.getCommandByte() == message.getCommandByte());
    FUZZ_CHECK(back.getPayloadLength() == message.getPayloadLength());
    for (int i = 0; i < message.getPayloadLength(); ++i)
        FUZZ_CHECK(back.getPayloadByte(i) == message.getPayloadByte(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = data[0] == 0 ? size : data[0];
    Receiver receiver(data + 1, size - 1);
    ConfigMessage message;

    // Polls go on until every byte has arrived and been taken from the port, and then twice
    // more without a frame (a byte the decoder pushed back is taken by the next poll). Every poll
    // takes bytes or delivers a frame, so a bounded number of polls must do.
    std::size_t polls = 0;
    int idle = 0;
    while (idle < 2) {
        FUZZ_CHECK(++polls <= 2 * size + 4);
        receiver.port.arrive(chunk);
        const bool accepted = message.readFromStream(receiver.slip);
        if (accepted) {
            checkAccepted(message);
            checkRoundTrip(message);
        }
        const bool frame = receiver.frameArrived();
        FUZZ_CHECK(frame || !accepted);
        idle = !frame && receiver.port.drained() ? idle + 1 : 0;
    }
    return 0;
}
