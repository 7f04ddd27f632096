/*
 * Turns a failure of the port layer into a cause, then into a sentence for the user.
 * diagnosePortFailure() takes the cause from portCauseOf() and adds what fits it: the holder, the
 * ports present, or what systemport::explain() finds, which may also change the cause.
 * describePortProblem() needs only the finished PortProblem: it picks a sentence by cause and
 * fills in its fields.
 */
#include "link/port_problem.h"

#include <algorithm>
#include <cstring>

#include "link/memory_line.h"
#include "link/port_discovery.h"
#include "link/port_problem_system.h"

namespace {

// The sentence of each cause; %port%, %group%, %owner%, %kind%, %holder%, %found% and %error%
// are filled in. Indexed by PortCause.
const char* const kCauseTexts[] = {
    "No serial port is chosen. %found%",
    "The port name %port% is too long.",
    "%port% is not present: unplugged, or a different name? %found%",
    ("No permission to open %port%: it belongs to group '%group%'. Join it with "
     "'sudo usermod -aG %group% $USER', then log out and in again."),
    "%port% is not a serial port (%kind%).",
    "%port% is in use by another program%holder%. Close it, then retry.",
    "%port% refused the line settings.",
    "%port% went away: unplugged, or closed at the other end.",
    "%port% takes no bytes: the line is blocked.",
    "%port%: %error%.",
};
// This checks the count, not the order: a new cause needs its sentence at the same position, and
// PortCause::failed has to stay last for the count to hold.
static_assert(sizeof kCauseTexts / sizeof *kCauseTexts == static_cast<size_t>(PortCause::failed) + 1,
              "one sentence for each cause");
// NoPermission when the group may not open the device either.
const char* const kOwnerOnlyText = "No permission to open %port%: only user '%owner%' may open it.";

// How many present ports a sentence names.
constexpr size_t kMaxPortsNamed = 6;

// Names the first ports and counts the rest: with 8 present it lists 6 and ends in " and 2 more."
wxString foundSentence(const wxArrayString& present)
{
    if (present.empty())
        return "No serial ports found.";
    wxString text = "Ports found: ";
    for (size_t i = 0; i < present.size() && i < kMaxPortsNamed; ++i)
        text += (i ? ", " : "") + present[i];
    return text + (present.size() > kMaxPortsNamed
                       ? wxString::Format(" and %d more.", int(present.size() - kMaxPortsNamed))
                       : ".");
}

} // namespace

PortCause portCauseOf(const wxString& port, const IoFailure& failure)
{
    switch (failure.result) {
    case IoResult::badName:
        // The port layer reports an empty and an overlong name with the same result; the name
        // itself tells them apart.
        return port.empty() ? PortCause::noPort : PortCause::nameTooLong;
    case IoResult::busy:
        return PortCause::inUse;
    case IoResult::badSettings:
        return PortCause::settings;
    case IoResult::gone:
        return PortCause::gone;
    case IoResult::notSerial:
        return PortCause::notSerial;
    case IoResult::timeout:
        return PortCause::stalled;
    case IoResult::openFailed:
        // The one result whose system error number decides the cause; the others map directly.
        return systemport::openFailureCause(failure.osError);
    default:
        return PortCause::failed;
    }
}

PortProblem diagnosePortFailure(const wxString& port, const IoFailure& failure)
{
    PortProblem problem;
    problem.port = port;
    problem.osError = failure.osError;
    problem.cause = portCauseOf(port, failure);
    // Holding the shared pointer keeps the line alive while its holder is asked for, even if the
    // offer is withdrawn meanwhile.
    const std::shared_ptr<MemoryLine> line = findMemoryLine(port.utf8_string());
    // A port in use that is no memory line falls through to systemport::explain(), which searches
    // the system for the holder. The ports are scanned only for the two causes whose sentences
    // list them.
    if (problem.cause == PortCause::inUse && line)
        problem.holder = wxString::FromUTF8(line->holder()); // a simulated device: its owner lock says
    else if (problem.cause == PortCause::noPort || problem.cause == PortCause::notPresent)
        problem.present = listSystemSerialPorts();
    else
        systemport::explain(problem);
    return problem;
}

wxString describePortProblem(const PortProblem& problem)
{
    // On POSIX systems the group is set only when it may both read and write the device. Without
    // one, advice to join a group would not help, so the sentence names the owner instead.
    const bool ownerOnly = problem.cause == PortCause::noPermission && problem.group.empty();
    const wxString sentence = ownerOnly ? kOwnerOnlyText : kCauseTexts[static_cast<int>(problem.cause)];
    // Each value is worked out whether or not the sentence uses it, so the empty ones need a
    // fallback that reads well. A holder brings its own blank and brackets, as in "another program
    // (minicom, process 1234)", and vanishes entirely when unknown.
    const struct {
        const char* name;
        wxString value;
    } fields[] = {
        {"%port%", problem.port.empty() ? wxString("The port") : problem.port},
        {"%group%", problem.group},
        {"%owner%", problem.owner.empty() ? wxString("root") : problem.owner},
        {"%kind%", problem.kind},
        {"%holder%", problem.holder.empty() ? wxString() : " (" + problem.holder + ")"},
        {"%found%", foundSentence(problem.present)},
        {"%error%", problem.osError ? systemport::errorText(problem.osError) : wxString("failed")},
    };
    // One pass over the sentence: what is filled in (a port's name) is never read as a field.
    wxString text;
    for (size_t at = 0; at < sentence.length();) {
        const auto field = std::find_if(std::begin(fields), std::end(fields), [&](const auto& f) {
            return sentence.compare(at, strlen(f.name), f.name) == 0;
        });
        // A character that starts no known field is copied as it is, so a stray percent sign stays
        // in the text.
        if (field == std::end(fields)) {
            text += sentence[at++];
        } else {
            text += field->value;
            // Steps over the field's name, not its value: "%port%" at position 0 moves on to 6,
            // however long the port's name is.
            at += strlen(field->name);
        }
    }
    return text.Trim();
}
