# Hardened release code, as Debian builds its own packages: checked string and memory functions,
# stack protection, position-independent executables and read-only relocations bound at start.
# The instrumented builds leave them out: the sanitizers replace the checked functions.
if(NOT VQN4_SANITIZE AND NOT VQN4_FUZZ)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # The checked functions need the optimiser; a Debug build would only warn.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
