# The build refuses an include against the order of the rooms: a target of
# ours may include the headers of its own files and of the targets it links,
# directly or through them, and no other header of ours. Every static
# library of ours (zozodadi_add_library) is checked before it is compiled,
# again whenever one of its files changes; the headers are known by the
# target whose sources name them.

# zozodadi_check_rooms(): call once, after every library of ours is made.
function(zozodadi_check_rooms)
  get_property(_targets GLOBAL PROPERTY ZOZODADI_LIBRARIES)
  set(_root "${PROJECT_SOURCE_DIR}/src")
  # Which target holds each header, by its path under src/.
  set(_headers "")
  foreach(_target IN LISTS _targets)
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_dir ${_target} SOURCE_DIR)
    set(_files "")
    foreach(_source IN LISTS _sources)
      if(IS_ABSOLUTE "${_source}")
        set(_path "${_source}")
      else()
        set(_path "${_dir}/${_source}")
      endif()
      cmake_path(NORMAL_PATH _path)
      cmake_path(IS_PREFIX _root "${_path}" NORMALIZE _inside)
      if(NOT _inside)
        continue()
      endif()
      list(APPEND _files "${_path}")
      if(_path MATCHES "\\.h$")
        cmake_path(RELATIVE_PATH _path BASE_DIRECTORY "${_root}" OUTPUT_VARIABLE _header)
        set(_owner_${_header} ${_target})
        list(APPEND _headers "${_header}")
      endif()
    endforeach()
    set(_files_${_target} "${_files}")
  endforeach()

  foreach(_target IN LISTS _targets)
    # The targets it may use: those it links, and theirs, all the way down.
    set(_allowed ${_target})
    set(_pending ${_target})
    while(_pending)
      list(POP_FRONT _pending _next)
      get_target_property(_links ${_next} LINK_LIBRARIES)
      foreach(_link IN LISTS _links)
        if(TARGET "${_link}" AND NOT "${_link}" IN_LIST _allowed)
          list(APPEND _allowed ${_link})
          list(APPEND _pending ${_link})
          # An interface target (core, views) stands for what it links.
          get_target_property(_type ${_link} TYPE)
          if(_type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(_named ${_link} INTERFACE_LINK_LIBRARIES)
            foreach(_name IN LISTS _named)
              if(TARGET "${_name}" AND NOT "${_name}" IN_LIST _allowed)
                list(APPEND _allowed ${_name})
                list(APPEND _pending ${_name})
              endif()
            endforeach()
          endif()
        endif()
      endforeach()
    endwhile()
    set(_refused "")
    foreach(_header IN LISTS _headers)
      if(NOT "${_owner_${_header}}" IN_LIST _allowed)
        list(APPEND _refused "${_header}=${_owner_${_header}}")
      endif()
    endforeach()
    set(_check "${PROJECT_BINARY_DIR}/rooms/${_target}")
    file(CONFIGURE OUTPUT "${_check}.cmake" CONTENT
"set(ROOM_TARGET \"${_target}\")
set(ROOM_SOURCES \"${_files_${_target}}\")
set(ROOM_REFUSED \"${_refused}\")
set(ROOM_ROOT \"${_root}\")
set(ROOM_STAMP \"${_check}.checked\")
")
    add_custom_command(
      OUTPUT "${_check}.checked"
      COMMAND ${CMAKE_COMMAND} -DROOM_CHECK=${_check}.cmake -P ${PROJECT_SOURCE_DIR}/cmake/CheckRoom.cmake
      DEPENDS ${_files_${_target}} "${_check}.cmake" ${PROJECT_SOURCE_DIR}/cmake/CheckRoom.cmake
      COMMENT "Checking the includes of ${_target} against the rooms it uses"
      VERBATIM)
    add_custom_target(${_target}_rooms DEPENDS "${_check}.checked")
    add_dependencies(${_target} ${_target}_rooms)
  endforeach()
endfunction()
