# Two interface targets over Debian's wxWidgets 3.2:
#   wx::base  - wxBase only, for the core library and the console programs;
#   wx::gui   - the window libraries on top of it.
# Console targets also get wxUSE_GUI=0 so that wxApp and wxEventLoop mean their console forms.

# A toolkit cross-built for another system (scripts/windows.sh passes its wx-config) lives
# outside the cross compiler's tree, which alone is searched: its libraries are searched too.
if(CMAKE_CROSSCOMPILING AND wxWidgets_CONFIG_EXECUTABLE)
  execute_process(COMMAND sh ${wxWidgets_CONFIG_EXECUTABLE} --prefix
                  OUTPUT_VARIABLE wx_prefix OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  list(APPEND CMAKE_FIND_ROOT_PATH ${wx_prefix})
endif()

find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
add_library(wx_base INTERFACE)
target_compile_options(wx_base INTERFACE ${wxWidgets_CXX_FLAGS})
target_compile_definitions(wx_base INTERFACE ${wxWidgets_DEFINITIONS})
target_include_directories(wx_base SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_link_libraries(wx_base INTERFACE ${wxWidgets_LIBRARIES})
add_library(wx::base ALIAS wx_base)

unset(wxWidgets_LIBRARIES)
find_package(wxWidgets 3.2 REQUIRED COMPONENTS html adv core base)
# On Windows a program's own WIN32 property says whether it has a console: the toolkit's
# libraries would make every program that links them a window-only one (the tests included).
if(WIN32)
  list(REMOVE_ITEM wxWidgets_LIBRARIES -mwindows -Wl,--subsystem,windows)
endif()
add_library(wx_gui INTERFACE)
target_compile_options(wx_gui INTERFACE ${wxWidgets_CXX_FLAGS})
target_compile_definitions(wx_gui INTERFACE ${wxWidgets_DEFINITIONS})
target_include_directories(wx_gui SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_link_libraries(wx_gui INTERFACE ${wxWidgets_LIBRARIES})
add_library(wx::gui ALIAS wx_gui)

# Marks a target as a console program or library without windows.
function(vqn4_console target)
  target_compile_definitions(${target} PRIVATE wxUSE_GUI=0)
endfunction()
