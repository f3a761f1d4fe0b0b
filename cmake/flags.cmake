# How each preset compiles and links.

if(NOT KELMORA_TARGET MATCHES "^(x86_64|i386|host|sanitize|fuzz)$")
  message(FATAL_ERROR "Run `make`, or configure with one of `cmake --list-presets`.")
endif()

set(KELMORA_MACHINE OFF)
set(KELMORA_SANITIZED OFF)
if(KELMORA_TARGET MATCHES "^(x86_64|i386)$")
  set(KELMORA_MACHINE ON)
elseif(KELMORA_TARGET MATCHES "^(sanitize|fuzz)$")
  set(KELMORA_SANITIZED ON)
endif()

set(KELMORA_BUILD ${PROJECT_SOURCE_DIR}/build)
set(KELMORA_PYTHON /usr/bin/python3)  # the one that sees Debian's packages

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

include_directories(${PROJECT_SOURCE_DIR})
# The API table holds 32-bit addresses, so code is linked low and in place everywhere.
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -fno-pic -fno-strict-aliasing
                    -ffp-contract=off -fno-math-errno -fsized-deallocation -gdwarf-4 -gline-tables-only)

# For the system's own code, as opposed to tests and tools. No start-up code runs constructors.
set(KELMORA_SYSTEM_FLAGS -ffreestanding -nostdlibinc -fvisibility=hidden -fno-stack-protector
                         -fno-c++-static-destructors -Wglobal-constructors -ffunction-sections -fdata-sections)

if(KELMORA_SANITIZED)
  set(sanitizers -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=vptr,function
                 -fno-sanitize-recover=all)
  add_compile_options(-O1 -fno-omit-frame-pointer ${sanitizers})
  add_link_options(${sanitizers} -fno-sanitize-link-c++-runtime)
  if(KELMORA_TARGET STREQUAL "fuzz")
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
else()
  add_compile_options(-O2)
  # Newer versions of clang lose handlers in this mode; tests/runtime/exceptions.cpp would notice.
  list(APPEND KELMORA_SYSTEM_FLAGS -fsjlj-exceptions -mno-red-zone -fno-asynchronous-unwind-tables)
endif()

if(KELMORA_MACHINE)
  add_compile_options(--target=${KELMORA_TARGET}-unknown-none-elf -msse2 -mfpmath=sse)
  if(KELMORA_TARGET STREQUAL "i386")
    add_compile_options(-march=pentium4)
  endif()
  # Link options of a machine build go straight to the linker.
  set(CMAKE_CXX_LINK_EXECUTABLE "ld.lld-14 --gc-sections <LINK_FLAGS> <OBJECTS> <LINK_LIBRARIES> -o <TARGET>")
  set(CMAKE_CXX_LINKER_WRAPPER_FLAG "")
  set(CMAKE_CXX_LINKER_WRAPPER_FLAG_SEP "")
else()
  add_link_options(-fuse-ld=lld-14 -no-pie LINKER:--gc-sections)
endif()
