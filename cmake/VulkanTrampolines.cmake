# The program never links the Vulkan loader, so that it starts on a system without one: every
# function that the loader exports is defined by the program itself and bound with dlsym on its
# first call (platform::VulkanFunction).
#   corvanta_vulkan_trampolines(<target> <generated .cpp>)
# writes those definitions from the installed Vulkan headers into the target's sources.
function(corvanta_vulkan_trampolines target output)
  set(headers ${Vulkan_INCLUDE_DIR}/vulkan/vulkan_core.h ${Vulkan_INCLUDE_DIR}/vulkan/vulkan_xlib.h)
  string(REPLACE ";" "|" joined "${headers}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} "-DHEADERS=${joined}"
            -P ${CMAKE_SOURCE_DIR}/cmake/VulkanTrampolinesRun.cmake
    DEPENDS ${headers} ${CMAKE_SOURCE_DIR}/cmake/VulkanTrampolinesRun.cmake
    COMMENT "Writing the Vulkan trampolines into ${output}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_link_libraries(${target} PRIVATE Vulkan::Headers)
endfunction()
