# -Werror for the project's own sources, and only for them: what moc, rcc and
# the D-Bus adaptor generator write into the build folder keeps its warnings
# as warnings (a newer Qt may bring some we cannot mend), and the Qt,
# GoogleTest and Benchmark headers come in as system headers, which warn not.
#
# Walks every target of the folder and the folders below it, and gives each
# source file under the source tree (the build folder left out) the option.
function(tarvo_own_sources_werror dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(target_dir ${target} SOURCE_DIR)
    set(own)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE in_sources)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE in_build)
      if(in_sources AND NOT in_build AND path MATCHES "\\.(c|cc|cpp|cxx)$")
        list(APPEND own ${path})
      endif()
    endforeach()
    foreach(path IN LISTS own)
      # A file several targets of one folder share is given it once.
      get_property(options SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)
      if(NOT "-Werror" IN_LIST options)
        set_property(SOURCE ${path} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Werror)
      endif()
    endforeach()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    tarvo_own_sources_werror(${subdir})
  endforeach()
endfunction()
