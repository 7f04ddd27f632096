# Two Debian packages made by `cpack -G DEB` from what `cmake --install` installs:
#   vqn4-config  the window program, its menu entry, icon and file type;
#   vqn4-tools   vqn4, vqn4-pack and vqn4-router-sim, which need only the toolkit's base library,
#                so a production PC without a desktop installs them without GTK.
# Every install() names its component: config or tools.

# Manual pages are installed compressed, as Debian wants them (gzip -n: no time stamp inside).
function(vqn4_install_man_page source component)
  get_filename_component(name "${source}" NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section "${name}")
  set(compressed "${CMAKE_CURRENT_BINARY_DIR}/man/${name}.gz")
  add_custom_command(OUTPUT "${compressed}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/man"
    COMMAND gzip -9 -n -c "${source}" > "${compressed}"
    DEPENDS "${source}" VERBATIM)
  add_custom_target(man_${name} ALL DEPENDS "${compressed}")
  install(FILES "${compressed}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

# The copyright file and the changelog, in each package's documentation folder.
function(vqn4_install_package_docs package component)
  set(changelog "${CMAKE_CURRENT_BINARY_DIR}/packaging/${package}/changelog.gz")
  add_custom_command(OUTPUT "${changelog}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/packaging/${package}"
    COMMAND gzip -9 -n -c "${PROJECT_SOURCE_DIR}/packaging/debian/changelog" > "${changelog}"
    DEPENDS "${PROJECT_SOURCE_DIR}/packaging/debian/changelog" VERBATIM)
  add_custom_target(changelog_${package} ALL DEPENDS "${changelog}")
  install(FILES "${changelog}" "${PROJECT_SOURCE_DIR}/packaging/debian/copyright"
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endfunction()

vqn4_install_package_docs(vqn4-config config)
vqn4_install_package_docs(vqn4-tools tools)

set(CPACK_PACKAGE_NAME vqn4)
set(CPACK_PACKAGE_VENDOR "Vesk Linkora")
set(CPACK_PACKAGE_CONTACT "Vesk Linkora <support@vesk-linkora.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://vesk-linkora.example/vqn4")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL config tools)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_DEBIAN_CONFIG_PACKAGE_NAME vqn4-config)
set(CPACK_DEBIAN_CONFIG_PACKAGE_SECTION electronics)
set(CPACK_COMPONENT_CONFIG_DESCRIPTION "configuration tool for the VQN4 stream router
A desktop program to edit a VQN4 stream router configuration: the description,
the device's identity, each of the six channels' hardware slot, serial line,
packet protocol and stream settings, and the route table. Configurations are
kept in .mtb files, read from and written to a router over a serial cable,
and printed. New firmware is loaded into a router from .vpk packages.
.
The command-line tools for scripts and production lines are in vqn4-tools.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vqn4-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION electronics)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "command-line tools for the VQN4 stream router
Programs for scripts and production lines, without a window:
 - vqn4 checks and renders configuration files, reads, writes and verifies
   routers over a serial line and updates their firmware;
 - vqn4-pack makes firmware packages (.vpk) from a folder;
 - vqn4-router-sim plays a router on a pseudo-terminal, to try the tools
   without hardware.
They need no graphical desktop.")

include(CPack)
