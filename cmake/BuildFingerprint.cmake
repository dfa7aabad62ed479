# The compiled-effect cache must never reuse what another build of the effect compiler produced,
# so the program carries a hash of the compiler's sources and of the code that runs it.
#   corvanta_build_fingerprint(<target> <generated .cpp>)
# defines fx::BuildFingerprint() in the generated source; it is hashed again whenever one of
# those files changes.
function(corvanta_build_fingerprint target output)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/compiler/*.cpp ${CMAKE_SOURCE_DIR}/src/compiler/*.hpp
    ${CMAKE_SOURCE_DIR}/src/compiler/*.h ${CMAKE_SOURCE_DIR}/src/compiler/*.inc)
  list(APPEND sources
    ${CMAKE_SOURCE_DIR}/src/effects/effect_compile.cpp
    ${CMAKE_SOURCE_DIR}/src/effects/effect_serialization.cpp)
  list(SORT sources)
  string(REPLACE ";" "|" joined "${sources}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DSOURCES=${joined}" -DROOT=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/BuildFingerprintRun.cmake
    DEPENDS ${sources} ${CMAKE_SOURCE_DIR}/cmake/BuildFingerprintRun.cmake
    COMMENT "Hashing the effect compiler into ${output}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
