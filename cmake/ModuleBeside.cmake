# velbrin_module_beside(<target>): builds the module before <target> and copies
# it into <target>'s directory after each build, where programs that load it as
# the host does (testhost::ModuleBesideExecutable) look for it.
function(velbrin_module_beside target)
  add_dependencies(${target} velbrin_module)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:velbrin_module> $<TARGET_FILE_DIR:${target}>
    COMMENT "Placing the module beside ${target}")
endfunction()
