# What the four languages have in common for testing and timing.

# kelmora_transcripts(<name> <folder> [I386_TOO])
# Runs the transcripts and guides in a folder on Linux under the sanitizers, and on the booted image.
function(kelmora_transcripts name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "I386_TOO" "" "")
  get_filename_component(folder ${folder} ABSOLUTE)
  set(run ${PROJECT_SOURCE_DIR}/tests/transcripts/run.py ${folder})
  kelmora_script_test(${name}_on_linux ${run} --binaries ${PROJECT_BINARY_DIR})
  kelmora_script_test(${name}_on_machine ${run} --machine)
  if(arg_I386_TOO)
    kelmora_script_test(${name}_on_i386 ${run} --machine --arch i386)
  endif()
endfunction()

# kelmora_language_benchmark(<program> <folder> <highest ratio to python3>)
function(kelmora_language_benchmark program folder ratio)
  get_filename_component(folder ${folder} ABSOLUTE)
  kelmora_bench(${program}_language_bench
    SCRIPT ${PROJECT_SOURCE_DIR}/bench/languages.py ${PROJECT_BINARY_DIR}/${program} ${folder} ${ratio})
endfunction()
