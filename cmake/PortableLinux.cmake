# velbrin_portable_linux(MODULE): the shared library MODULE, a binary users
# copy to other machines, loads on any x86-64 Linux with glibc 2.17 or newer
# and brings its own C++ runtime: libstdc++ and libgcc are linked in, unused
# sections (which would pull in newer libc symbols) are dropped, and the few
# newer libc symbols the runtime still needs are defined locally
# (OldGlibcSymbols.c). The sanitizer builds keep the shared runtime, which
# their own runtimes expect.
function(velbrin_portable_linux module)
  if(WIN32 OR VELBRIN_SANITIZE)
    return()
  endif()
  target_sources(${module} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/OldGlibcSymbols.c)
  target_compile_options(${module} PRIVATE -ffunction-sections -fdata-sections)
  # libpthread.so.0 is named so that glibc before 2.34, where the pthread
  # functions live there, loads it with the module.
  target_link_options(${module} PRIVATE -static-libstdc++ -static-libgcc -Wl,--gc-sections
                      LINKER:--push-state,--no-as-needed -l:libpthread.so.0 LINKER:--pop-state)
endfunction()
