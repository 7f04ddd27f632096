/*
 * Answers configuration requests on a simulated line from one background thread. start() builds
 * the line and the streams stacked on it, then serve() alternates between waiting and working:
 * receive() decodes requests and asks router_ for answers, schedule() and queue() file encoded
 * frames in outgoing_ under their due times, and transmitDue() writes those whose time has come.
 * The queue and the frame timing fields have no lock: they belong to the thread while it runs, and
 * stop() clears the queue only after joining it.
 */
#include "sim/router_simulator.h"

#include <algorithm>

#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "link/memory_line.h"

namespace {

// One byte on a 115200 baud line: start bit, 8 data bits, stop bit.
constexpr std::chrono::nanoseconds kByteTime(10 * 1000000000LL / 115200);
// Bytes written at once on a paced line. At 86805 ns a byte, 16 bytes take about 1.39 ms, so the
// thread sleeps once per piece instead of once per byte.
constexpr std::size_t kPacedChunk = 16;

std::string slipEncode(const std::uint8_t* bytes, std::size_t length)
{
    wxMemoryOutputStream memory;
    SLIPOutputStream slip(memory);
    slip.Write(bytes, length);
    std::string frame(memory.GetLength(), '\0');
    memory.CopyTo(frame.data(), frame.size());
    return frame;
}

// Gives an empty string for no faults, so callers can append the result unconditionally; two
// faults give "  [fault A, B]".
std::string faultList(const std::vector<Fault>& faults)
{
    std::string text;
    for (const Fault& fault : faults)
        text += (text.empty() ? "  [fault " : ", ") + describeFault(fault);
    return text.empty() ? text : text + "]";
}

std::string timeOfDay()
{
    return wxDateTime::UNow().Format("%H:%M:%S.%l").utf8_string();
}

} // namespace

RouterSimulator::RouterSimulator(Options options)
    : options_(std::move(options)), router_(options_.fileDirectory, options_.identity)
{
    for (const Fault& fault : options_.faults)
        router_.addFault(fault);
}

RouterSimulator::~RouterSimulator()
{
    // A std::thread that is still joinable when destroyed ends the program, so it must be joined
    // first.
    stop();
}

bool RouterSimulator::start(std::string* error)
{
    stop();
    if (options_.lineInMemory) {
        memoryLine_ = std::make_shared<MemoryLine>();
        line_ = openMemoryLineFarEnd(memoryLine_);
    } else {
        line_ = openPseudoTerminalLine(error);
        if (!line_)
            return false;
    }
    portPath_ = line_->devicePath();
    portInput_ = std::make_unique<PortInputStream>(&line_->device());
    slipInput_ = std::make_unique<SLIPInputStream>(*portInput_);
    // An earlier stop() may have left this true, which would make serve() return at once. The
    // thread starts last because it uses the line and both streams.
    stopping_ = false;
    thread_ = std::thread(&RouterSimulator::serve, this);
    return true;
}

void RouterSimulator::stop()
{
    if (thread_.joinable()) {
        stopping_ = true;
        // The flag is set before the wake-up, so that a thread roused from waitForInput() finds it
        // and leaves its loop.
        line_->interrupt();
        thread_.join();
    }
    outgoing_.clear();
    // The streams go in reverse order of creation, since each refers to the one below it and the
    // lowest to the line's device.
    slipInput_.reset();
    portInput_.reset();
    line_.reset();
}

void RouterSimulator::serve()
{
    wxLog::EnableLogging(false); // this thread reports through its own log only
    while (!stopping_) {
        // Without a queued answer there is no deadline, and the wait ends only on input, an
        // interrupt or a broken line.
        std::optional<Clock::time_point> due;
        if (!outgoing_.empty())
            due = outgoing_.begin()->first;
        const SimulatorLine::Wait waited = line_->waitForInput(due);
        if (waited == SimulatorLine::Wait::broken || stopping_)
            break;
        if (waited == SimulatorLine::Wait::input) {
            if (!frameStarted_) {
                frameStarted_ = true;
                frameStart_ = Clock::now();
            }
            receive();
        }
        transmitDue();
    }
}

void RouterSimulator::receive()
{
    // One wake-up can bring several frames, so reading goes on until no whole one is left. After a
    // partial frame frameStarted_ stays true, which keeps the time of its first bytes for the next
    // pass.
    for (;;) {
        ConfigMessage request;
        request.readFromStream(*slipInput_);
        const std::size_t length = slipInput_->LastRead();
        if (slipInput_->GetLastError() != wxSTREAM_EOF || length == 0)
            return; // no whole frame waiting
        if (!request.isValid()) {
            frameStarted_ = false;
            log("?? rejected frame of " + std::to_string(length) +
                " bytes (too short, bad check byte or marker)");
            continue;
        }
        const Clock::time_point arrived = requestArrival(request);
        const SimAnswer answer = router_.answer(request);
        log("-> #" + std::to_string(answer.number) + " " + describeMessage(request).ToStdString());
        if (answer.send)
            schedule(answer, arrived + std::chrono::milliseconds(answer.delayMs));
        else
            log("   #" + std::to_string(answer.number) + " not answered" + faultList(answer.faults));
    }
}

RouterSimulator::Clock::time_point RouterSimulator::requestArrival(ConfigMessage request)
{
    const Clock::time_point now = Clock::now();
    const Clock::time_point start = frameStart_;
    frameStarted_ = false; // bytes read after this frame belong to the next one
    if (!options_.pacedLine)
        return now;
    // A UART starts sending the first byte at once and the host writes faster than the line
    // carries, so the last byte leaves the line the frame's wire length after the first one
    // arrived, however the host spread its writes.
    const std::uint8_t* frame = request.getFrame();
    const std::size_t length = request.getFrameLength();
    // The extra 1 counts a frame delimiter, and each END or ESC byte travels as two. A 20-byte
    // frame with two such bytes makes 23 wire bytes, about 2.0 ms after the start; a host that
    // took longer makes now the later time.
    const long wireBytes = static_cast<long>(
        length + 1 + std::count_if(frame, frame + length, [](std::uint8_t byte) {
            return byte == slip::END || byte == slip::ESC;
        }));
    return std::max(now, start + kByteTime * wireBytes);
}

// All copies share one due time, and a multimap keeps equal keys in insertion order, so the stale
// and corrupt ones leave before the real answer. For sequence 7 the stale copy carries 6.
void RouterSimulator::schedule(const SimAnswer& answer, Clock::time_point due)
{
    const std::string number = "#" + std::to_string(answer.number) + " ";
    if (answer.staleFirst) {
        ConfigMessage stale = answer.message;
        stale.setSequence(stale.getSequence() - 1);
        queue(due, stale, "<- " + number + describeMessage(stale).ToStdString() + "  (stale answer first)");
    }
    if (answer.corruptFirst) {
        queue(due, answer.message,
              "<- " + number + describeMessage(answer.message).ToStdString() +
                  "  (copy with a bad check byte)",
              true);
    }
    queue(due, answer.message,
          "<- " + number + describeMessage(answer.message).ToStdString() + faultList(answer.faults));
}

void RouterSimulator::queue(Clock::time_point due, ConfigMessage message, const std::string& logLine,
                            bool badCheckByte)
{
    std::vector<std::uint8_t> bytes(message.getFrame(), message.getFrame() + message.getFrameLength());
    // Inverting the last byte always changes it. This comes before the SLIP encoding, so the
    // framing stays intact and only the check fails.
    if (badCheckByte)
        bytes.back() ^= 0xFF;
    outgoing_.emplace(due, Transmission{slipEncode(bytes.data(), bytes.size()), logLine});
}

void RouterSimulator::transmitDue()
{
    while (!outgoing_.empty() && outgoing_.begin()->first <= Clock::now() && !stopping_) {
        const Transmission transmission = outgoing_.begin()->second;
        outgoing_.erase(outgoing_.begin());
        log(transmission.logLine);
        transmit(transmission.frame);
    }
}

void RouterSimulator::transmit(const std::string& frame)
{
    if (!options_.pacedLine) {
        line_->device().write(frame.data(), frame.size());
        return;
    }
    for (std::size_t offset = 0; offset < frame.size() && !stopping_; offset += kPacedChunk) {
        const std::size_t count = std::min(kPacedChunk, frame.size() - offset);
        std::this_thread::sleep_until(lineFree_);
        line_->device().write(frame.data() + offset, count);
        // A 40-byte frame goes out as 16, 16 and 8 bytes. After an idle spell lineFree_ lies in
        // the past, so the time counts from now; otherwise it carries over, which keeps successive
        // frames spaced too.
        lineFree_ = std::max(lineFree_, Clock::now()) + kByteTime * static_cast<long>(count);
    }
}

void RouterSimulator::log(const std::string& line) const
{
    if (options_.log)
        options_.log(timeOfDay() + " " + line);
}
