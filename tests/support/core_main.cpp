/*
 * Runs the linked tests without a window application, failing any test in which a toolkit
 * assertion fails.
 */
#include <gtest/gtest.h>
#include <wx/init.h>

#include "support/assert_handler.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        fprintf(stderr, "could not initialise the toolkit\n");
        return 1;
    }
    installTestAssertHandler();
    return RUN_ALL_TESTS();
}
