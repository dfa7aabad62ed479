# Turns text files into constants of a generated C++ source, so that the program carries them.
#   corvanta_embed_text(<target> <generated .cpp> <file>=<constant name> ...)
# Each constant is a `const std::string_view` at namespace scope, declared by the caller's header.
function(corvanta_embed_text target output)
  set(inputs)
  set(pairs)
  foreach(item IN LISTS ARGN)
    string(REPLACE "=" ";" parts "${item}")
    list(GET parts 0 file)
    list(GET parts 1 name)
    list(APPEND inputs ${file})
    list(APPEND pairs "${file}=${name}")
  endforeach()
  string(REPLACE ";" "|" joined "${pairs}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DPAIRS=${joined}"
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedTextRun.cmake
    DEPENDS ${inputs} ${CMAKE_SOURCE_DIR}/cmake/EmbedTextRun.cmake
    COMMENT "Embedding text files into ${output}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
