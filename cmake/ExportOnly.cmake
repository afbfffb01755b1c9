# velbrin_export_only(MODULE SOURCES MAP): the shared library MODULE exports
# only the symbols the version script MAP names. SOURCES is the target whose
# code marks its entry points visible; everything else is hidden, and
# --exclude-libs keeps the static libraries' symbols out as well.
function(velbrin_export_only module sources map)
  target_compile_options(${sources} PRIVATE -fvisibility=hidden $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>)
  target_link_options(${module} PRIVATE -Wl,--version-script=${map} -Wl,--exclude-libs,ALL)
  if(NOT VELBRIN_SANITIZE)
    # Sanitizer runtimes resolve from the loading program, so only unsanitized
    # builds can insist on every symbol being resolved at link time.
    target_link_options(${module} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${module} PROPERTIES LINK_DEPENDS ${map})
endfunction()
