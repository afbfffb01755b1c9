# velbrin_export_only(<target> <version-script>): a native plug-in binary
# exports exactly the symbols its version script names, nothing else (not even
# a symbol of a static library it links), and insists on every symbol being
# resolved at link time where it can.
function(velbrin_export_only target map)
  target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,--exclude-libs,ALL)
  if(NOT VELBRIN_SANITIZE)
    # Sanitizer runtimes resolve from the loading program, so only unsanitized
    # builds can insist on every symbol being resolved at link time.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES LINK_DEPENDS ${map})
endfunction()
