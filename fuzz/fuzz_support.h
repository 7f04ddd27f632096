#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/string.h>

// What every fuzz target shares: the toolkit started once, its failed assertions turned into
// crashes (so that libFuzzer keeps the input), and its debug log swallowed but still formatted,
// so that a bad trace format is found too.
namespace fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

inline void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
{
    std::fprintf(stderr, "%s:%d: toolkit assertion in %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    std::abort();
}

class DiscardingLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override {}
};

inline void initialise()
{
    static wxInitializer toolkit;
    if (!toolkit.IsOk())
        fail("the toolkit starts", __FILE__, __LINE__);
    wxSetAssertHandler(failOnAssert);
    delete wxLog::SetActiveTarget(new DiscardingLog);
}

inline std::string bytesOf(const wxMemoryOutputStream& stream)
{
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace fuzz

// libFuzzer calls this once before the first input. Each target is a single translation unit,
// so the definition lives here for all of them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initialise();
    return 0;
}

// A property of the code under test that every input must keep; a broken one is a finding.
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : fuzz::fail(#condition, __FILE__, __LINE__))
