#pragma once

#include <gtest/gtest.h>
#include <wx/debug.h>
#include <wx/string.h>

// A failed toolkit assertion fails the running test instead of opening a box that nobody
// answers.
inline void failTestOnAssert(const wxString& file, int line, const wxString& func,
                             const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data()
        << (msg.empty() ? "" : " - ") << msg.utf8_str().data();
}

inline void installTestAssertHandler()
{
    wxSetAssertHandler(failTestOnAssert);
}
