# Script half of corvanta_vulkan_trampolines: writes OUTPUT with one definition of every function
# that HEADERS (separated by "|") declare and the Vulkan loader exports: the core versions and the
# window-system extensions below.
cmake_minimum_required(VERSION 3.25)
set(exported_extensions
  VK_KHR_surface VK_KHR_swapchain VK_KHR_display VK_KHR_display_swapchain
  VK_KHR_get_surface_capabilities2 VK_KHR_get_display_properties2 VK_EXT_headless_surface
  VK_KHR_xlib_surface)

string(REPLACE "|" ";" headers "${HEADERS}")
set(includes "#include <X11/Xlib.h>\n")
set(definitions "")
set(count 0)
foreach(header IN LISTS headers)
  get_filename_component(name ${header} NAME)
  string(APPEND includes "#include <vulkan/${name}>\n")
  file(READ ${header} text)
  # The guards that open each version and extension, and the prototypes, in the order of the
  # header; none of them holds a semicolon, so each is one list item.
  string(REGEX MATCHALL "#define VK_VERSION_[0-9_]+ 1\n|#define VK_[A-Z]+_[a-z][A-Za-z0-9_]* 1\n|VKAPI_ATTR [^;]+"
         items "${text}")
  set(section "")
  foreach(item IN LISTS items)
    if(item MATCHES "^#define (VK_[A-Za-z0-9_]+) 1")
      set(section ${CMAKE_MATCH_1})
      continue()
    endif()
    if(NOT section MATCHES "^VK_VERSION_" AND NOT section IN_LIST exported_extensions)
      continue()
    endif()
    string(REGEX REPLACE "[ \t\r\n]+" " " prototype "${item}")
    if(NOT prototype MATCHES "^VKAPI_ATTR (.+) VKAPI_CALL (vk[A-Za-z0-9]+)\\( ?(.*)\\)$")
      message(FATAL_ERROR "Cannot read this Vulkan prototype: ${prototype}")
    endif()
    set(result ${CMAKE_MATCH_1})
    set(function ${CMAKE_MATCH_2})
    set(parameters "${CMAKE_MATCH_3}")
    # Each parameter's name is its last word, before an array size such as "[4]".
    set(arguments "")
    if(NOT parameters STREQUAL "void")
      string(REPLACE "," ";" parameter_list "${parameters}")
      foreach(parameter IN LISTS parameter_list)
        if(NOT parameter MATCHES "([A-Za-z_][A-Za-z0-9_]*) ?(\\[[A-Za-z0-9_]*\\])?$")
          message(FATAL_ERROR "Cannot read the parameter '${parameter}' of ${function}.")
        endif()
        list(APPEND arguments ${CMAKE_MATCH_1})
      endforeach()
    endif()
    list(JOIN arguments ", " argument_text)
    string(APPEND definitions
      "extern \"C\" VKAPI_ATTR ${result} VKAPI_CALL ${function}(${parameters})\n"
      "{\n"
      "    static const auto target = reinterpret_cast<PFN_${function}>(platform::VulkanFunction(\"${function}\"));\n"
      "    return target(${argument_text});\n"
      "}\n\n")
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
if(count LESS 200)
  message(FATAL_ERROR "Only ${count} Vulkan functions were found in ${HEADERS}.")
endif()

set(text "// Generated from the Vulkan headers; do not edit.\n")
string(APPEND text "${includes}\n#include \"platform/vulkan_loader.hpp\"\n\n${definitions}")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
