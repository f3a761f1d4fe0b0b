# Linking for the machine. No linker here can make our Mach-O files, so they are ELF files, rewrapped.

set(KELMORA_MACHOWRAP ${PROJECT_SOURCE_DIR}/tools/machowrap)

# kelmora_link_macho(<executable> <linker script> <Mach-O file>)
function(kelmora_link_macho target script output)
  target_link_options(${target} PRIVATE --script=${script})
  set_target_properties(${target} PROPERTIES LINK_DEPENDS "${script};${KELMORA_MACHOWRAP}")
  add_custom_command(TARGET ${target} POST_BUILD BYPRODUCTS ${output}
    COMMAND ${KELMORA_MACHOWRAP} thin $<TARGET_FILE:${target}> ${output})
endfunction()

# kelmora_link_program(<executable>)
# The system's programs go to build/bin, and those of the tests to build/<preset>/macho.
function(kelmora_link_program target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^(tests|bench)")
    set(output ${PROJECT_BINARY_DIR}/macho/${target})
  else()
    set(output ${KELMORA_BUILD}/bin/${target})
  endif()
  kelmora_link_macho(${target} ${PROJECT_SOURCE_DIR}/runtime/link/program.ld ${output})
endfunction()

# kelmora_bare_folder(<target triple>)
# For a folder whose code runs beside the kernel, without the runtime: drops the usual options for its own.
function(kelmora_bare_folder triple)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_compile_options(--target=${triple} -O2 -Wall -Wextra -Werror -ffreestanding -nostdlibinc -fno-exceptions
                      -fno-rtti -fno-stack-protector -fno-strict-aliasing -mno-red-zone -mgeneral-regs-only)
endfunction()
