# The Windows build, cross-built with MinGW-w64 (scripts/windows.sh, cmake/mingw-w64-x86_64.cmake):
# the programs in bin/, hardened as far as the PE format goes, each with a version resource and a
# manifest, the window program with its icon, and the NSIS installer as the target "installer".
# Included by the top level before the sources; vqn4_windows_programs() after them.

# One folder for the programs, as the installer takes them; the installer beside it.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(VQN4_SETUP ${PROJECT_BINARY_DIR}/vqn4-config-${PROJECT_VERSION}-setup.exe)

# The Linux hardening in PE terms: checked string and memory functions and stack protection (the
# driver links libssp for them, statically); ASLR, high-entropy ASLR and DEP are the linker's
# defaults for PE programs.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong)
add_link_options(-fstack-protector-strong)

# What the version resources and the installer say, from the sources that already say it: the
# product's name from the program's own text, the vendor and copyright from the package's
# copyright file.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/common/product.cpp VQN4_PRODUCT_NAME
     REGEX "kProductName = \"[^\"]+\"")
string(REGEX REPLACE ".*kProductName = \"([^\"]+)\".*" "\\1" VQN4_PRODUCT_NAME "${VQN4_PRODUCT_NAME}")
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/copyright VQN4_COPYRIGHT
     REGEX "^Copyright: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright: *([0-9-]+) +(.+)$" "\\2" VQN4_VENDOR "${VQN4_COPYRIGHT}")
string(REGEX REPLACE "^Copyright: *" "Copyright (C) " VQN4_COPYRIGHT "${VQN4_COPYRIGHT}")
# The name Explorer gives .mtb files: the one the Linux desktop gives them.
file(STRINGS ${PROJECT_SOURCE_DIR}/data/vqn4-config.xml VQN4_FILE_TYPE_NAME REGEX "<comment>")
string(REGEX REPLACE ".*<comment>(.+)</comment>.*" "\\1" VQN4_FILE_TYPE_NAME "${VQN4_FILE_TYPE_NAME}")
set(VQN4_VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
if(NOT VQN4_PRODUCT_NAME OR NOT VQN4_VENDOR OR NOT VQN4_FILE_TYPE_NAME
   OR VQN4_VENDOR STREQUAL VQN4_COPYRIGHT OR VQN4_FILE_TYPE_NAME MATCHES "<")
  message(FATAL_ERROR "The product name (src/common/product.cpp), the vendor "
                      "(packaging/debian/copyright) or the file type's name (data/vqn4-config.xml) "
                      "could not be read for the Windows resources")
endif()

# The icon in the sizes Windows asks for, from the scalable one; 256 pixels stays PNG inside.
set(VQN4_ICON ${PROJECT_BINARY_DIR}/windows/vqn4-config.ico)
set(icon_svg ${PROJECT_SOURCE_DIR}/data/vqn4-config.svg)
set(icon_commands)
set(icon_pictures)
foreach(size 16 20 24 32 40 48 64 256)
  set(picture ${PROJECT_BINARY_DIR}/windows/icon-${size}.png)
  list(APPEND icon_commands COMMAND rsvg-convert -w ${size} -h ${size} -o ${picture} ${icon_svg})
  if(size EQUAL 256)
    list(APPEND icon_pictures -r ${picture})
  else()
    list(APPEND icon_pictures ${picture})
  endif()
endforeach()
add_custom_command(OUTPUT ${VQN4_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/windows
  ${icon_commands}
  COMMAND icotool -c -o ${VQN4_ICON} ${icon_pictures}
  DEPENDS ${icon_svg} VERBATIM)

# Gives a program its manifest and version resource (and the window program its icon and the
# toolkit's resources). The resource script is compiled by a command of its own rather than as a
# source of the target: windres takes neither the compiler's warning options nor the toolkit's
# flags. The command lives in this folder, the programs in theirs: the target
# windows_resources makes the objects before the programs link them.
function(vqn4_windows_resources target description)
  set(VQN4_PROGRAM ${target})
  set(VQN4_DESCRIPTION ${description})
  set(dir ${PROJECT_BINARY_DIR}/windows/${target})
  set(VQN4_MANIFEST ${dir}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/vqn4.manifest.in ${VQN4_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/vqn4.rc.in ${dir}/${target}.rc @ONLY)
  set(object ${dir}/${target}.res.obj)
  set(options)
  set(depends ${dir}/${target}.rc ${VQN4_MANIFEST})
  get_target_property(window_program ${target} WIN32_EXECUTABLE)
  if(window_program)
    get_target_property(wx_include_dirs wx_gui INTERFACE_INCLUDE_DIRECTORIES)
    list(TRANSFORM wx_include_dirs PREPEND -I)
    list(APPEND options -DVQN4_WINDOW_PROGRAM ${wx_include_dirs})
    list(APPEND depends ${VQN4_ICON})
  endif()
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} -O coff ${options} -i ${dir}/${target}.rc -o ${object}
    DEPENDS ${depends} VERBATIM)
  target_sources(${target} PRIVATE ${object})
  add_dependencies(${target} windows_resources)
  set_property(TARGET windows_resources APPEND PROPERTY SOURCES ${object})
endfunction()

function(vqn4_windows_programs)
  add_custom_target(windows_resources)
  vqn4_windows_resources(vqn4-config "${VQN4_PRODUCT_NAME}")
  vqn4_windows_resources(vqn4 "${VQN4_PRODUCT_NAME}: command line")
  vqn4_windows_resources(vqn4-pack "${VQN4_PRODUCT_NAME}: firmware package builder")

  # vqn4-config-VERSION-setup.exe: the three programs and the examples, by NSIS.
  add_custom_command(OUTPUT ${VQN4_SETUP}
    COMMAND makensis -V2 -NOCD
            -DVERSION=${PROJECT_VERSION} -DVERSION4=${VQN4_VERSION4}
            "-DPRODUCT_NAME=${VQN4_PRODUCT_NAME}" "-DVENDOR=${VQN4_VENDOR}"
            "-DCOPYRIGHT=${VQN4_COPYRIGHT}" "-DFILE_TYPE_NAME=${VQN4_FILE_TYPE_NAME}"
            -DBIN_DIR=${CMAKE_RUNTIME_OUTPUT_DIRECTORY} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DICON=${VQN4_ICON} -DOUT_FILE=${VQN4_SETUP}
            ${PROJECT_SOURCE_DIR}/packaging/windows/vqn4-config.nsi
    DEPENDS vqn4-config vqn4 vqn4-pack windows_resources
            ${PROJECT_SOURCE_DIR}/packaging/windows/vqn4-config.nsi
    VERBATIM)
  add_custom_target(installer DEPENDS ${VQN4_SETUP})
endfunction()
