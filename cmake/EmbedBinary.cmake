# Turns binary files (fonts, SPIR-V) into constants of a generated source. The assembler's
# .incbin takes the bytes, so even large files cost no compile time.
#   corvanta_embed_binary(<target> <generated .cpp> <file>=<constant name> ...)
# Each constant is a `const std::span<const unsigned char>` at namespace scope, declared by the
# caller's header. The bytes are 16-byte aligned, so SPIR-V can be read as 32-bit words.
function(corvanta_embed_binary target output)
  set(text "// Generated from binary files; do not edit.\n#include <cstddef>\n#include <span>\n\n")
  set(inputs)
  foreach(item IN LISTS ARGN)
    string(REPLACE "=" ";" parts "${item}")
    list(GET parts 0 file)
    list(GET parts 1 name)
    list(APPEND inputs ${file})
    set(symbol "corvanta_embedded_${name}")
    string(APPEND text
      "__asm__(\".pushsection .rodata\\n.balign 16\\n.globl ${symbol}\\n.hidden ${symbol}\\n${symbol}:\\n\"\n"
      "        \".incbin \\\"${file}\\\"\\n.globl ${symbol}_end\\n.hidden ${symbol}_end\\n${symbol}_end:\\n.popsection\\n\");\n"
      "extern \"C\" const unsigned char ${symbol}[];\n"
      "extern \"C\" const unsigned char ${symbol}_end[];\n"
      "extern const std::span<const unsigned char> ${name}(${symbol}, static_cast<std::size_t>(${symbol}_end - ${symbol}));\n\n")
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "${text}" @ONLY)
  set_source_files_properties(${output} PROPERTIES OBJECT_DEPENDS "${inputs}")
  target_sources(${target} PRIVATE ${output})
endfunction()

# Compiles GLSL shaders to SPIR-V for Vulkan 1.1 at build time, next to the generated sources.
#   corvanta_compile_glsl(<target> <output folder> <shader> ...)
# Each shader "name.vert" or "name.frag" becomes "<output folder>/name.vert.spv".
function(corvanta_compile_glsl target folder)
  find_program(GLSLANG_VALIDATOR glslangValidator REQUIRED)
  foreach(shader IN LISTS ARGN)
    get_filename_component(name ${shader} NAME)
    set(spirv ${folder}/${name}.spv)
    add_custom_command(
      OUTPUT ${spirv}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${GLSLANG_VALIDATOR} --quiet -V --target-env vulkan1.1 -o ${spirv} ${shader}
      DEPENDS ${shader}
      COMMENT "Compiling ${name} to SPIR-V"
      VERBATIM)
    target_sources(${target} PRIVATE ${spirv})
  endforeach()
endfunction()
