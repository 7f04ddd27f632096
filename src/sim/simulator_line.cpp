/*
 * Gives the simulator the far end of a MemoryLine as its SimulatorLine. The object opens that end
 * when made, closes it when destroyed, and shares ownership of the line, so the line cannot vanish
 * while in use.
 */
#include "sim/simulator_line.h"

#include "link/memory_line.h"

namespace {

class MemoryFarEnd : public SimulatorLine {
public:
    explicit MemoryFarEnd(std::shared_ptr<MemoryLine> line) : line_(std::move(line)) { line_->farEnd().open(); }
    ~MemoryFarEnd() override { line_->farEnd().close(); }

    ByteDevice& device() override { return line_->farEnd(); }

    Wait waitForInput(const std::optional<std::chrono::steady_clock::time_point>& until) override
    {
        return line_->farEnd().waitForInput(until) ? Wait::input : Wait::quiet;
    }

    void interrupt() override { line_->farEnd().interruptWait(); }

private:
    std::shared_ptr<MemoryLine> line_;
};

} // namespace

std::unique_ptr<SimulatorLine> openMemoryLineFarEnd(std::shared_ptr<MemoryLine> line)
{
    return std::make_unique<MemoryFarEnd>(std::move(line));
}
