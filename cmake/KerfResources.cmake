# kerf_embed_resources(<target> NAMESPACE <namespace> [PACKED] [SEED <seed>] [UNKEYED] <files...>)
#
# Compiles each file into the program as a self-registering Vantor::Resources::Item in <namespace>,
# named after the file with hyphens and points turned into underscores (kerf-styles.txt becomes
# Kerf::kerf_styles_txt) and registered under the key of the file name. The options apply to every
# file of the call, so a target that mixes storage forms calls once per form:
#   PACKED      stored LZO-packed: for files that compress well and are large (fonts)
#   SEED <n>    stored scrambled with that seed (1 to 4294967295), after packing when PACKED is given
#   UNKEYED     registered under the empty key: reached only through its variable, never by name
# Without options a file is stored plain. Call it for one target from one CMakeLists.txt only.
#
# Link <target> to get the items. Nothing names most of them, so a plain archive would let the linker
# drop them; <target> links them whole. With no files <target> still builds and links just the lookup.
function(kerf_embed_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "PACKED;UNKEYED" "NAMESPACE;SEED" "")
  set(identifier "[A-Za-z_][A-Za-z0-9_]*")
  if(NOT arg_NAMESPACE MATCHES "^${identifier}(::${identifier})*$")
    message(FATAL_ERROR "kerf_embed_resources(${target}): NAMESPACE must name a C++ namespace, not '${arg_NAMESPACE}'")
  endif()
  set(options)
  if(arg_PACKED)
    list(APPEND options --packed)
  endif()
  if(DEFINED arg_SEED)
    if(NOT arg_SEED MATCHES "^[1-9][0-9]*$")
      message(FATAL_ERROR "kerf_embed_resources(${target}): SEED must be a positive number, not '${arg_SEED}'")
    endif()
    list(APPEND options --seed ${arg_SEED})
  endif()

  if(NOT TARGET ${target})
    # The header makes the target buildable even while it has no items.
    add_library(${target} INTERFACE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../framework/core/resources/Item.h")
    target_link_libraries(${target} INTERFACE vantor_resources)
    set_property(TARGET ${target} PROPERTY KERF_RESOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  get_property(home TARGET ${target} PROPERTY KERF_RESOURCE_DIR)
  if(NOT home STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    # Generated sources are only built for targets of the directory that generates them.
    message(FATAL_ERROR "kerf_embed_resources(${target}): call it from ${home} only")
  endif()
  if(NOT arg_UNPARSED_ARGUMENTS)
    return()
  endif()

  set(items ${target}_items)
  if(NOT TARGET ${items})
    add_library(${items} STATIC)
    target_link_libraries(${items} PUBLIC vantor_resources)
    target_link_libraries(${target} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${items}>")
    add_dependencies(${target} ${items})
  endif()

  string(REPLACE "::" "/" folder "${arg_NAMESPACE}")
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}/${folder}")
  file(MAKE_DIRECTORY "${folder}")
  foreach(file IN LISTS arg_UNPARSED_ARGUMENTS)
    get_filename_component(path "${file}" ABSOLUTE)
    get_filename_component(name "${path}" NAME)
    string(REGEX REPLACE "[-.]" "_" variable "${name}")
    if(NOT variable MATCHES "^${identifier}$")
      message(FATAL_ERROR "kerf_embed_resources(${target}): '${name}' does not make a C++ name; "
                          "use letters, digits, '_', '-' and '.', not starting with a digit")
    endif()
    get_property(taken TARGET ${items} PROPERTY KERF_RESOURCE_ITEMS)
    if("${arg_NAMESPACE}::${variable}" IN_LIST taken)
      message(FATAL_ERROR "kerf_embed_resources(${target}): two files make the item ${arg_NAMESPACE}::${variable}")
    endif()
    set_property(TARGET ${items} APPEND PROPERTY KERF_RESOURCE_ITEMS "${arg_NAMESPACE}::${variable}")

    set(key_option --key ${name})
    if(arg_UNKEYED)
      set(key_option)
    endif()
    set(output "${folder}/${variable}.cpp")
    add_custom_command(
      OUTPUT "${output}"
      COMMAND vantor_pack_resource "${path}" "${output}" ${arg_NAMESPACE} ${variable} ${key_option} ${options}
      DEPENDS "${path}" vantor_pack_resource
      COMMENT "Embedding ${name}"
      VERBATIM)
    target_sources(${items} PRIVATE "${output}")
  endforeach()
endfunction()
